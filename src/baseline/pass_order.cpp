/*
 * Walks the waiting queue for one scheduling pass, in one of two ways. Under a fixed order the
 * calls go on to the WaitingQueue, which sees jobs leave as they start. Under an order that
 * changes with time, begin() takes a snapshot into a heap and the walk moves entries from there to
 * walked_, where they stay even after their jobs start, so a cursor keeps its meaning until the
 * next begin().
 */
#include "baseline/pass_order.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace tessivo {

PassOrder::PassOrder(QueueOrder order, std::span<const BaselineJob> jobs, const WaitingQueue& queue)
    : order_(order), by_time_(order_changes_with_time(order)), jobs_(jobs), queue_(queue) {}

void PassOrder::begin(std::int64_t now) {
  fitting_ = kUnknown;
  if (!by_time_) return;
  walked_.clear();
  heap_.clear();
  heap_narrowed_ = false;
  narrowest_from_.clear();
  for (std::int32_t place = queue_.head(); place != kNone; place = queue_.next_waiting(place + 1)) {
    // The key is worked out once, for this pass's time, so the order cannot shift during the walk.
    heap_.push_back(Entry{queue_key(order_, job(place), now), place});
  }
  std::make_heap(heap_.begin(), heap_.end(), std::greater<>());
}

std::int32_t PassOrder::first() {
  if (!by_time_) return queue_.head();
  return next(-1);
}

std::int32_t PassOrder::next(std::int32_t cursor) {
  if (!by_time_) return queue_.next_waiting(cursor + 1);
  const auto rank = static_cast<std::size_t>(cursor + 1);
  // A rank walked before is returned without touching the heap; only a step past the last one pops
  // the next smallest key.
  if (rank == walked_.size()) {
    if (heap_.empty()) return kNone;
    std::pop_heap(heap_.begin(), heap_.end(), std::greater<>());
    walked_.push_back(heap_.back());
    heap_.pop_back();
  }
  return cursor + 1;
}

std::int32_t PassOrder::next_startable(std::int32_t cursor, std::int64_t free,
                                       std::int64_t longest_estimate, std::int64_t extra) {
  const auto admits = [&](const BaselineJob& candidate) {
    return candidate.width <= free && (candidate.estimate <= longest_estimate || candidate.width <= extra);
  };
  if (!by_time_) return queue_.next_startable(cursor + 1, free, longest_estimate, extra);
  if (!heap_narrowed_) {
    // The jobs not walked yet that may start under these limits, which only
    // tighten: sorted once, the walk goes on through them.
    std::erase_if(heap_, [&](const Entry& entry) { return !admits(job(entry.place)); });
    std::sort(heap_.begin(), heap_.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    walked_.insert(walked_.end(), heap_.begin(), heap_.end());
    heap_.clear();
    heap_narrowed_ = true;
  }
  // The limits may have tightened since the narrowing, so each job is tested again.
  for (auto rank = static_cast<std::size_t>(cursor + 1); rank < walked_.size(); ++rank) {
    if (admits(job(walked_[rank].place))) return static_cast<std::int32_t>(rank);
  }
  return kNone;
}

void PassOrder::walk_all() {
  std::sort(heap_.begin(), heap_.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  walked_.insert(walked_.end(), heap_.begin(), heap_.end());
  heap_.clear();
  // The extra last entry answers for a cursor past the end, and keeps the array from being empty,
  // which fits_from() reads as not built yet. Widths 4, 2, 8 give 2, 2, 8 and then the maximum.
  narrowest_from_.assign(walked_.size() + 1, std::numeric_limits<std::int32_t>::max());
  for (std::size_t rank = walked_.size(); rank-- > 0;) {
    narrowest_from_[rank] = std::min(narrowest_from_[rank + 1], job(walked_[rank].place).width);
  }
}

bool PassOrder::fits_from(std::int32_t cursor, std::int64_t free) {
  if (by_time_) {
    if (narrowest_from_.empty()) walk_all();
    return narrowest_from_[static_cast<std::size_t>(cursor)] <= free;
  }
  // The job found last still counts while the walk has not passed it and it
  // still fits; the jobs before it were too wide already.
  constexpr std::int64_t kAnyEstimate = std::numeric_limits<std::int64_t>::max();
  // As free only shrinks during a pass, a search that found nothing stays true until begin()
  // resets it.
  if (fitting_ == kNone) return false;
  if (fitting_ == kUnknown || fitting_ < cursor) {
    // With no bound on the estimate, the extra of 0 plays no part and the width alone decides.
    fitting_ = queue_.next_startable(cursor, free, kAnyEstimate, 0);
  } else if (job(fitting_).width > free) {
    fitting_ = queue_.next_startable(fitting_, free, kAnyEstimate, 0);
  }
  return fitting_ != kNone;
}

}  // namespace tessivo
