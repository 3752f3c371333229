/*
 * Picks the power of ten by which each axis of a page's chart is shrunk.
 */
#include "chart/chart_scale.h"

#include <algorithm>
#include <cmath>

namespace tessivo {

int drawing_shift(std::int64_t extent) {
  int shift = 0;
  // Exactly 10^7 stays as it is; 25,000,000 is divided once and gives 1.
  for (; extent > 10'000'000; extent /= 10) ++shift;
  return shift;
}

ChartScale page_scale(const ChartFrame& frame) {
  const int time_shift = drawing_shift(frame.t1 - frame.t0);
  const int processor_shift = drawing_shift(frame.rows());
  ChartScale scale;
  scale.x.low = static_cast<double>(frame.t0);
  scale.y.low = frame.p0;
  scale.x.length = std::pow(10.0, -time_shift);
  scale.y.length = std::pow(10.0, -processor_shift);
  // One more decimal per power keeps hundredths of a data unit.
  scale.decimals = 2 + std::max(time_shift, processor_shift);
  return scale;
}

}  // namespace tessivo
