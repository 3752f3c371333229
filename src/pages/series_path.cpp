/*
 * Turns a step series into horizontal and vertical SVG path commands, converting times and values
 * through the chart's scale.
 */
#include "pages/series_path.h"

#include "pages/markup.h"

namespace tessivo {

std::string step_path(const StepSeries& series, std::int64_t end, const ChartScale& scale) {
  if (series.times.empty()) return "";
  const auto x = [&](std::int64_t time) { return coordinate(scale.x(static_cast<double>(time))); };
  const auto y = [&](double value) { return coordinate(scale.y(value)); };
  std::string path = "M";
  path += x(series.times.front());
  path += ' ';
  path += y(series.values.front());
  // On a scale that changes nothing, times 0 and 5, values 1 and 3 and end 9 give M0 1H5V3H9.
  for (std::size_t k = 1; k < series.times.size(); ++k) {
    path += 'H';
    path += x(series.times[k]);
    path += 'V';
    path += y(series.values[k]);
  }
  path += 'H';
  path += x(end);
  return path;
}

}  // namespace tessivo
