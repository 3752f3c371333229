#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "compare/compared_schedule.h"
#include "pages/markup.h"
#include "time/trace_time.h"

namespace tessivo {

// The plots of the comparison page, every schedule's curve in its colour,
// each an <svg class="plot ..."> of fixed proportions with its axes inside
// (comparison.js lists the elements).

// A schedule's colour, by its place: distinct for the first eight, then
// again.
std::string schedule_color(std::size_t schedule);

// Whether a compared schedule has data to draw: its audit did not end in
// an error.
bool has_data(const ComparedSchedule& schedule);

// The time span every schedule's curves share: from the first ready time of
// any to the last finish of any.
struct TimeSpan {
  std::int64_t from = 0;  // in the units of `precision`
  std::int64_t to = 1;
  // The precision the comparison draws its schedules' times at: the finest
  // of theirs, so that one axis serves them all.
  TimePrecision precision = TimePrecision::kWholeSeconds;
};
TimeSpan common_span(std::span<const ComparedSchedule> schedules);


// The utilization, or the queue length, of every schedule over the common
// span, overlaid.
void over_time_plot(Markup& m, std::span<const ComparedSchedule> schedules, const TimeSpan& span,
                    const TraceTime& clock, bool utilization);

// A distribution is drawn from this many of its points at the most.
constexpr std::size_t kDistributionPoints = 256;

// The distribution (CDF) of waiting time, or of bounded slowdown, per
// schedule over the tasks its metrics are over (`common`), against a
// logarithmic axis: log10(1 + wait), log10(slowdown).
// Of n values, at most kDistributionPoints are drawn, evenly spaced in rank
// (the largest always among them), as the steps of the distribution.
void distribution_plot(Markup& m, std::span<const ComparedSchedule> schedules, bool slowdown,
                       const CommonTasks& common);

// The section of the start-time differences: for each schedule after the
// first, each task that both ran, its ready time and its start there minus
// its start in the first, read as a duration ("-2 h", "1 d 6 h"); the
// outline of that cloud in bounded size. Times are drawn at `precision`
// (the common span's).
void start_differences(Markup& m, std::span<const ComparedSchedule> schedules, const TraceTime& clock,
                       TimePrecision precision);

}  // namespace tessivo
