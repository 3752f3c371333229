#include "occupancy/in_order_occupancy.h"

#include <algorithm>

namespace tessivo {

// New pages of the processor table are zeroed: every processor starts with
// the row before all intervals as its latest.
static_assert(IntervalTable::kBeforeAll == 0);

std::int64_t InOrderOccupancy::append_range(const IntervalTable& intervals, Ref ref,
                                             std::int32_t first, std::int32_t last,
                                             std::int32_t start, Conflict& conflict,
                                             bool& out_of_order) {
  const std::int32_t* const ends = intervals.ends();
  conflict = kNoConflict;
  out_of_order = false;
  // Neighbouring processors mostly share their latest interval (an earlier
  // line's): one that was found to end in time is not looked up again.
  Ref free_after = IntervalTable::kNone;
  const std::int64_t entered = latest_.walk(first, last, [&](Ref* latest, std::int64_t here) {
    for (std::int64_t k = 0; k < here; ++k) {
      const Ref held = latest[k];
      if (held != free_after) {
        // An interval that begins before `start` ends after it, too, when it
        // begins later: one test covers both.
        if (start < ends[held]) {
          if (start < intervals.begin(held)) {
            out_of_order = true;
          } else {
            conflict = intervals.owner(held);
          }
          return k;
        }
        free_after = held;
      }
      latest[k] = ref;
    }
    return here;
  });
  keep(ref, first, entered);
  return entered;
}

void InOrderOccupancy::keep(Ref ref, std::int32_t first, std::int64_t count) {
  if (count == 0) return;
  assignments_ += count;
  const auto last = static_cast<std::int32_t>(first + count - 1);
  if (in_last_ > 0 && !chunks_.empty()) {
    Entered& previous = chunks_.back()[in_last_ - 1];
    if (previous.ref == ref && std::int64_t{previous.last} + 1 == first) {
      previous.last = last;
      return;
    }
  }
  if (in_last_ == kChunk) {
    chunks_.push_back(std::make_unique_for_overwrite<Entered[]>(kChunk));
    in_last_ = 0;
  }
  chunks_.back()[in_last_++] = {ref, first, last};
  if (++ranges_ % kCheckEvery == 0) outgrown_ = ranges_ * 3 > assignments_;
}

}  // namespace tessivo
