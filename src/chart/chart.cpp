#include "chart/chart.h"

#include <algorithm>

namespace tessivo {

std::string task_color(std::int32_t id) {
  // A multiplicative hash spreads neighbouring ids over the hues.
  const std::uint32_t hash = static_cast<std::uint32_t>(id) * 2654435761u;
  // Hues from 30 to 329: none near the red of a violation.
  const std::uint32_t hue = 30 + (hash >> 16) % 300;
  const std::uint32_t lightness = 45 + (hash >> 8) % 20;
  return "hsl(" + std::to_string(hue) + ",60%," + std::to_string(lightness) + "%)";
}

void ChartBuilder::start(const TaskFile& tasks) {
  ExactTime first_ready = 0;
  ExactTime last_ready = 0;
  bool any = false;
  tasks.table.for_each_id(INT32_MAX, [&](IdEntry entry) {
    const ExactTime ready = exact_seconds(tasks.ready_seconds(entry.index));
    first_ready = any ? std::min(first_ready, ready) : ready;
    last_ready = any ? std::max(last_ready, ready) : ready;
    any = true;
  });
  start(tasks.m, first_ready, last_ready);
  clock_ = tasks.clock;
}

void ChartBuilder::start(std::int32_t m, ExactTime first_ready, ExactTime last_ready) {
  started_ = true;
  first_processor_ = window_.first_processor.value_or(0);
  last_processor_ = window_.last_processor.value_or(std::max(m, first_processor_));
  first_ready_ = first_ready;
  last_ready_ = last_ready;
  place_heat_map();
}

void ChartBuilder::place_heat_map() {
  // Every line that passes starts at or after its ready time, so no busy
  // moment lies before the first ready time. The buckets are whole seconds
  // wide, whatever the times' precision.
  origin_ = std::max(window_.from.value_or(first_ready_), first_ready_);
  const ExactTime end = window_.to.value_or(last_ready_);
  const ExactTime seconds = (end - origin_) / HeatMap::kBuckets / kMicroseconds;
  width_ = std::max<ExactTime>(1, seconds) * kMicroseconds;
}

void ChartBuilder::add(std::uint32_t task_index, const ScheduledTask& task,
                       std::span<const ProcessorRange> processors) {
  if (!started_) return;
  ExactTime start = task.start;
  ExactTime finish = task.finish;
  if (window_.from) start = std::max(start, *window_.from);
  if (window_.to) finish = std::min(finish, *window_.to);
  // A task of time 0 is drawn too, as a line: it still names its processors.
  if (finish < start || (finish == start && task.start != task.finish)) return;
  for (const ProcessorRange& r : sorted_ranges(processors)) {
    const std::int32_t first = std::max(r.first, first_processor_);
    const std::int32_t last = std::min(r.last, last_processor_);
    if (first > last) continue;
    ++seen_;
    if (heat_) {
      heat_->add(first, last, start, finish);
      continue;
    }
    rectangles_.push_back({task_index, first, last, start, finish});
    if (rectangles_.size() > max_rectangles_) to_heat_map();
  }
}

const HeatMap* ChartBuilder::shapes_heat_map() const {
  if (heat_) return &*heat_;
  if (drawn_as_shapes()) return nullptr;
  if (!shapes_heat_) shapes_heat_ = heat_of_rectangles();
  return &*shapes_heat_;
}

HeatMap ChartBuilder::heat_of_rectangles() const {
  HeatMap heat(first_processor_, last_processor_, origin_, width_);
  for (const TaskRect& r : rectangles_) heat.add(r.first, r.last, r.start, r.finish);
  return heat;
}

void ChartBuilder::to_heat_map() {
  heat_ = heat_of_rectangles();
  rectangles_.clear();
  rectangles_.shrink_to_fit();
}

}  // namespace tessivo
