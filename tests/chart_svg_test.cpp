#include "pages/chart_svg.h"

#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "missing_package.h"

#include "drawn_chart.h"
#include "time/time_zone.h"

namespace tessivo {
namespace {

TEST(ChartSvg, TicksOfAShortSpanAreWholeTimesAtTheirPlaces) {
  Drawn drawn;
  ChartWindow window;
  window.from = 0;
  window.to = exact_seconds(3);
  drawn.chart = ChartBuilder(window);
  drawn.chart.start(4, 0, 0);
  const std::string svg = chart_svg(drawn.audit, drawn.chart, "t");
  std::string labels;
  const std::regex label("<text x=\"([0-9.]+)\" y=\"658\" text-anchor=\"middle\">([^<]*)</text>");
  for (std::sregex_iterator it(svg.begin(), svg.end(), label), end; it != end; ++it) {
    labels += (*it)[2].str() + "@" + (*it)[1].str() + " ";
  }
  // Durations from 0: the trace gives no UnixStartTime.
  EXPECT_EQ(labels, "0@80 1 s@413.33 2 s@746.67 3 s@1080 ");
  EXPECT_NE(svg.find(">time from 0</text>"), std::string::npos);
}

// The SVG's time labels: the label, and the context below it where there
// is one, "label/context@x".
std::string svg_time_labels(const std::string& svg) {
  std::string labels;
  const std::regex label(
      "<text x=\"([0-9.]+)\" y=\"(658|671)\" text-anchor=\"middle\"[^>]*>([^<]*)</text>");
  for (std::sregex_iterator it(svg.begin(), svg.end(), label), end; it != end; ++it) {
    if ((*it)[2].str() == "671") {
      std::string second_line = "/";
      second_line += (*it)[3].str();
      labels.insert(labels.rfind('@'), second_line);
    } else {
      labels += (*it)[3].str() + "@" + (*it)[1].str() + " ";
    }
  }
  return labels;
}

TEST(ChartSvg, TimesAreDatesInTheTracesZone) {
  // KTH-SP2's start: 1996-09-23 14:00:31 in Stockholm. A day from there,
  // at 3-hour steps of local time, the date below the first and midnight.
  Drawn drawn;
  ChartWindow window;
  window.from = 0;
  window.to = exact_seconds(86400);
  drawn.chart = ChartBuilder(window);
  drawn.chart.start(4, 0, 0);
  TraceClock clock;
  clock.unix_start = 843480031;
  clock.zone = "Europe/Stockholm";
  drawn.chart.set_clock(clock);
  if (!TimeZone::load("Europe/Stockholm")) {
    GTEST_FAIL() << testing_support::missing_package("The tz database", "tzdata");
  }
  const std::string svg = chart_svg(drawn.audit, drawn.chart, "t");
  EXPECT_EQ(svg_time_labels(svg),
            "15:00/Mon 23 Sep 1996@121.31 18:00@246.31 21:00@371.31 00:00/Tue 24 Sep@496.31 "
            "03:00@621.31 06:00@746.31 09:00@871.31 12:00@996.31 ");
  EXPECT_NE(svg.find(">time (Europe/Stockholm)</text>"), std::string::npos);

  // A zone this system does not know: UTC.
  clock.zone = "Nowhere/Land";
  drawn.chart.set_clock(clock);
  const std::string utc = chart_svg(drawn.audit, drawn.chart, "t");
  EXPECT_EQ(svg_time_labels(utc).substr(0, 36), "15:00/Mon 23 Sep 1996@204.64 18:00@3");
  EXPECT_NE(utc.find(">time (UTC)</text>"), std::string::npos);
}

}  // namespace
}  // namespace tessivo
