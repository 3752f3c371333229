#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "audit/audit.h"
#include "audit/interval_set.h"
#include "chart/chart_window.h"
#include "chart/heat_map.h"
#include "task_file/header.h"

namespace tessivo {

// A stable colour for a task, as CSS/SVG text: hsl(h,s%,l%). The page's
// script gives the tasks it draws the same colours.
std::string task_color(std::int32_t id);

// One range of consecutive processors of a task that ran: a rectangle of
// the chart, from its start to its finish, within the window.
struct TaskRect {
  std::uint32_t task_index;  // index into the audit's scheduled tasks
  std::int32_t first;  // processors first to last
  std::int32_t last;
  ExactTime start;
  ExactTime finish;
};

// Gathers a chart while the audit goes: the rectangles of the lines that
// passed, within the window, until there are more than kMaxRectangles; then
// the heat map. Memory stays bounded whatever the schedule (32 bytes a
// rectangle at the most, 32 MB).
//
// Up to kMaxShapes rectangles a chart is drawn as one SVG shape each (the
// page, the SVG file, the comparison page); past that the page draws them
// on a canvas, and the SVG file and the comparison page draw shapes_heat_map().
class ChartBuilder {
 public:
  static constexpr std::size_t kMaxRectangles = 1'000'000;
  static constexpr std::size_t kMaxShapes = 50'000;

  // A chart that keeps at most `max_rectangles` before the heat map: the
  // comparison page, which draws no more than kMaxShapes, keeps no more.
  explicit ChartBuilder(ChartWindow window, std::size_t max_rectangles = kMaxRectangles)
      : window_(window), max_rectangles_(max_rectangles) {}

  // Called once the task file is read: the machine and the tasks' ready times.
  void start(std::int32_t m, ExactTime first_ready, ExactTime last_ready);
  // The same from the task file: its m, the range of its records' ready
  // times, and its clock.
  void start(const TaskFile& tasks);
  // When the trace began (its header's UnixStartTime and TimeZoneString),
  // for the times the chart writes; start(const TaskFile&) sets it.
  void set_clock(TraceClock clock) { clock_ = std::move(clock); }
  const TraceClock& clock() const { return clock_; }
  // A line that passed: `task_index` is its index among the audit's scheduled tasks.
  void add(std::uint32_t task_index, const ScheduledTask& task, std::span<const ProcessorRange> processors);

  const ChartWindow& window() const { return window_; }
  std::size_t max_rectangles() const { return max_rectangles_; }
  std::int32_t first_processor() const { return first_processor_; }
  std::int32_t last_processor() const { return last_processor_; }
  const std::vector<TaskRect>& rectangles() const { return rectangles_; }
  const std::optional<HeatMap>& heat_map() const { return heat_; }
  std::int64_t rectangles_seen() const { return seen_; }
  // Whether every rectangle is drawn as a shape of its own: no heat map, and
  // at most kMaxShapes rectangles.
  bool drawn_as_shapes() const { return !heat_ && rectangles_.size() <= kMaxShapes; }
  // The heat map that stands for the tasks where they are not drawn as
  // shapes: heat_map(), else one made from the rectangles (once, on the
  // first call); null when they are drawn as shapes.
  const HeatMap* shapes_heat_map() const;

 private:
  void to_heat_map();
  // The heat map's origin and bucket width, from the ready times and the window.
  void place_heat_map();
  // The heat map of the rectangles kept.
  HeatMap heat_of_rectangles() const;

  ChartWindow window_;
  std::size_t max_rectangles_;
  TraceClock clock_;
  bool started_ = false;
  std::int32_t first_processor_ = 0;
  std::int32_t last_processor_ = 0;
  ExactTime origin_ = 0;  // the heat map's, should it be needed
  ExactTime width_ = kMicroseconds;
  ExactTime first_ready_ = 0;  // the trace's
  ExactTime last_ready_ = 0;
  std::vector<TaskRect> rectangles_;
  std::optional<HeatMap> heat_;
  mutable std::optional<HeatMap> shapes_heat_;
  std::int64_t seen_ = 0;
};

}  // namespace tessivo
