#pragma once

#include <string>
#include <vector>

#include "time/trace_time.h"

namespace tessivo {

// A tick of a time axis: where it stands (a time of the trace, in seconds),
// its label, and the context written below the label where it changes (the
// date below times of day, the year below dates), else empty.
struct TimeTick {
  double time;
  std::string label;
  std::string context;
};

// About `count` ticks over the trace's times [low, high], at round steps
// that fit the span; steps of whole seconds at least when `whole`. Empty
// when high is not above low.
std::vector<TimeTick> time_ticks(const TraceTime& clock, double low, double high, int count,
                                 bool whole);

}  // namespace tessivo
