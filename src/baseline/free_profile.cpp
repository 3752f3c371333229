#include "baseline/free_profile.h"

#include <algorithm>
#include <stdexcept>

namespace tessivo {

void FreeProfile::reset(std::int64_t now, std::int64_t free) {
  steps_.clear();
  steps_.push_back(Step{now, free});
}

void FreeProfile::add_release(std::int64_t time, std::int64_t count) {
  Step& last = steps_.back();
  if (time == last.time) {
    last.free += count;
  } else {
    steps_.push_back(Step{time, last.free + count});
  }
}

void FreeProfile::advance(std::int64_t now) {
  const auto after = std::upper_bound(steps_.begin(), steps_.end(), now,
                                      [](std::int64_t time, const Step& step) { return time < step.time; });
  const auto current = std::prev(after);  // what is free at now
  current->time = now;
  steps_.erase(steps_.begin(), current);
}

std::int64_t FreeProfile::earliest_fit(std::int64_t width, std::int64_t length) const {
  std::size_t first = 0;
  for (;;) {
    while (first < steps_.size() && steps_[first].free < width) ++first;
    if (first == steps_.size()) throw std::logic_error("no time has enough free processors");
    // The window from this step's time: the steps it overlaps must all
    // have enough; at the first that has not, look on after it.
    const std::int64_t end = steps_[first].time + length;
    std::size_t next = first + 1;
    while (next < steps_.size() && steps_[next].time < end && steps_[next].free >= width) ++next;
    if (next == steps_.size() || steps_[next].time >= end) return steps_[first].time;
    first = next;
  }
}

void FreeProfile::reserve(std::int64_t start, std::int64_t width, std::int64_t length) {
  if (width == 0) return;
  // Steps at the start and at the end, each holding what was free there
  // before, unless there are steps at these times already.
  const auto step_at = [this](std::int64_t time) {
    auto step = std::lower_bound(steps_.begin(), steps_.end(), time,
                                 [](const Step& step, std::int64_t t) { return step.time < t; });
    if (step == steps_.end() || step->time != time) step = steps_.insert(step, Step{time, std::prev(step)->free});
    return step - steps_.begin();
  };
  const auto first = step_at(start);
  const auto last = step_at(start + length);
  for (auto step = steps_.begin() + first; step != steps_.begin() + last; ++step) step->free -= width;
}

}  // namespace tessivo
