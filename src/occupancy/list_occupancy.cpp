#include "occupancy/list_occupancy.h"

namespace tessivo {

std::uint32_t ListOccupancy::make(std::int32_t task_id, std::int32_t start, std::int32_t finish,
                                  std::uint32_t prev, std::uint32_t next) {
  intervals_.push_back({start, finish, task_id, next, prev});
  return static_cast<std::uint32_t>(intervals_.size() - 1);
}

Conflict ListOccupancy::proc_ins_tpi(std::int32_t task_id,
                                                        std::int32_t proc_num,
                                                        std::int32_t start,
                                                        std::int32_t finish) {
  const std::uint32_t first = proc_occ_[proc_num].first;

  // An empty list takes the interval as its only record.
  if (first == kNone) {
    proc_occ_[proc_num].first = make(task_id, start, finish, kNone, kNone);
    return kNoConflict;
  }

  // The new interval begins before the first record: it conflicts with that
  // record or goes in front of it.
  if (intervals_[first].begin > start) {
    if (intervals_[first].begin < finish) return intervals_[first].owner;
    const std::uint32_t added = make(task_id, start, finish, kNone, first);
    intervals_[first].prev_inv = added;
    proc_occ_[proc_num].first = added;
    return kNoConflict;
  }

  // Walk to the last record that begins before `start` (or stay at the first).
  std::uint32_t current = first;
  std::uint32_t following = intervals_[current].next_inv;
  while (intervals_[current].end < start && following != kNone &&
         intervals_[following].begin < start) {
    current = following;
    following = intervals_[current].next_inv;
  }

  if (following == kNone) {
    if (intervals_[current].end > start) return intervals_[current].owner;
    intervals_[current].next_inv = make(task_id, start, finish, current, kNone);
    return kNoConflict;
  }

  // The following record is tested first, then the current one.
  if (intervals_[following].begin < finish) return intervals_[following].owner;
  if (intervals_[current].end > start) return intervals_[current].owner;
  const std::uint32_t added = make(task_id, start, finish, current, following);
  intervals_[current].next_inv = added;
  intervals_[following].prev_inv = added;
  return kNoConflict;
}

}  // namespace tessivo
