#include "chart/chart.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace tessivo {

bool parse_processor_range(std::string_view text, ChartWindow& window) {
  const std::size_t dash = text.find('-', 1);  // a first number may be negative
  if (dash == std::string_view::npos) return false;
  std::int32_t first = 0;
  std::int32_t last = 0;
  const auto read = [](std::string_view part, std::int32_t& value) {
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    return error == std::errc() && end == part.data() + part.size();
  };
  if (!read(text.substr(0, dash), first) || !read(text.substr(dash + 1), last) || first > last) {
    return false;
  }
  window.first_processor = first;
  window.last_processor = last;
  return true;
}

std::string task_color(std::int32_t id) {
  // A multiplicative hash spreads neighbouring ids over the hues.
  const std::uint32_t hash = static_cast<std::uint32_t>(id) * 2654435761u;
  // Hues from 30 to 329: none near the red of a violation.
  const std::uint32_t hue = 30 + (hash >> 16) % 300;
  const std::uint32_t lightness = 45 + (hash >> 8) % 20;
  return "hsl(" + std::to_string(hue) + ",60%," + std::to_string(lightness) + "%)";
}

HeatMap::HeatMap(std::int32_t first, std::int32_t last, std::int64_t origin, std::int64_t width)
    : first_(first), last_(last), origin_(origin), width_(std::max<std::int64_t>(width, 1)) {
  const std::int64_t processors = std::int64_t{last} - first + 1;
  groups_ = static_cast<std::int32_t>(std::min<std::int64_t>(processors, kMaxGroups));
  group_size_ = (processors + groups_ - 1) / groups_;
  groups_ = static_cast<std::int32_t>((processors + group_size_ - 1) / group_size_);
  busy_.assign(static_cast<std::size_t>(groups_) * kBuckets, 0.0);
}

void HeatMap::widen_to(std::int64_t time) {
  while (time > origin_ + width_ * kBuckets) {
    // Two neighbouring buckets become one of twice the width.
    for (std::int32_t g = 0; g < groups_; ++g) {
      double* row = busy_.data() + static_cast<std::size_t>(g) * kBuckets;
      for (std::int32_t b = 0; b < kBuckets / 2; ++b) row[b] = row[2 * b] + row[2 * b + 1];
      std::fill(row + kBuckets / 2, row + kBuckets, 0.0);
    }
    used_ = (used_ + 1) / 2;
    width_ *= 2;
  }
}

void HeatMap::add(std::int32_t p1, std::int32_t p2, std::int64_t t0, std::int64_t t1) {
  if (t1 <= t0) return;
  widen_to(t1);
  const std::int64_t g0 = (std::int64_t{p1} - first_) / group_size_;
  const std::int64_t g1 = (std::int64_t{p2} - first_) / group_size_;
  const std::int64_t b0 = (t0 - origin_) / width_;
  const std::int64_t b1 = (t1 - 1 - origin_) / width_;
  used_ = std::max(used_, static_cast<std::int32_t>(b1 + 1));
  for (std::int64_t g = g0; g <= g1; ++g) {
    const std::int64_t group_first = first_ + g * group_size_;
    const std::int64_t processors = std::min<std::int64_t>(p2, group_first + group_size_ - 1) -
                                    std::max<std::int64_t>(p1, group_first) + 1;
    double* row = busy_.data() + static_cast<std::size_t>(g) * kBuckets;
    for (std::int64_t b = b0; b <= b1; ++b) {
      const std::int64_t bucket_start = origin_ + b * width_;
      const std::int64_t seconds = std::min(t1, bucket_start + width_) - std::max(t0, bucket_start);
      row[b] += static_cast<double>(processors) * static_cast<double>(seconds);
    }
  }
}

double HeatMap::fraction(std::int32_t group, std::int32_t bucket) const {
  const std::int64_t group_first = first_ + std::int64_t{group} * group_size_;
  const std::int64_t processors = std::min<std::int64_t>(last_, group_first + group_size_ - 1) -
                                  group_first + 1;
  const double capacity = static_cast<double>(processors) * static_cast<double>(width_);
  return std::min(1.0, busy_[static_cast<std::size_t>(group) * kBuckets + bucket] / capacity);
}

void ChartBuilder::start(const TaskFile& tasks) {
  std::int64_t first_ready = 0;
  std::int64_t last_ready = 0;
  bool any = false;
  tasks.table.for_each_id(INT32_MAX, [&](IdEntry entry) {
    const std::int64_t ready = tasks.table[entry.index].ready;
    first_ready = any ? std::min(first_ready, ready) : ready;
    last_ready = any ? std::max(last_ready, ready) : ready;
    any = true;
  });
  start(tasks.m, first_ready, last_ready);
  clock_ = tasks.clock;
}

void ChartBuilder::start(std::int32_t m, std::int64_t first_ready, std::int64_t last_ready) {
  started_ = true;
  first_processor_ = window_.first_processor.value_or(0);
  last_processor_ = window_.last_processor.value_or(std::max(m, first_processor_));
  // Every line that passes starts at or after its ready time, so no busy
  // moment lies before the first ready time.
  origin_ = std::max(window_.from.value_or(first_ready), first_ready);
  const std::int64_t end = window_.to.value_or(last_ready);
  width_ = std::max<std::int64_t>(1, (end - origin_) / HeatMap::kBuckets);
}

void ChartBuilder::add(std::uint32_t task_index, const ScheduledTask& task,
                       std::span<const ProcessorRange> processors) {
  if (!started_) return;
  std::int64_t start = task.start;
  std::int64_t finish = task.finish;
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
