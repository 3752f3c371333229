#include "occupancy/list_occupancy.h"

namespace tessivo {

ListOccupancy::interval* ListOccupancy::make(std::int32_t task_id, std::int32_t start,
                                             std::int32_t finish, interval* prev, interval* next) {
  records_.push_back(std::make_unique<interval>(interval{start, finish, task_id, next, prev}));
  return records_.back().get();
}

Conflict ListOccupancy::proc_ins_tpi(std::int32_t task_id, std::int32_t proc_num,
                                     std::int32_t start, std::int32_t finish) {
  interval* const first = proc_occ_[proc_num];

  // An empty list takes the interval as its only record.
  if (first == nullptr) {
    proc_occ_[proc_num] = make(task_id, start, finish, nullptr, nullptr);
    return kNoConflict;
  }

  // The new interval begins before the first record: it conflicts with that
  // record or goes in front of it.
  if (first->begin > start) {
    if (first->begin < finish) return first->owner;
    interval* const added = make(task_id, start, finish, nullptr, first);
    first->prev_inv = added;
    proc_occ_[proc_num] = added;
    return kNoConflict;
  }

  // Walk to the last record that begins before `start` (or stay at the first).
  interval* current = first;
  interval* following = current->next_inv;
  while (current->end < start && following != nullptr && following->begin < start) {
    current = following;
    following = current->next_inv;
  }

  if (following == nullptr) {
    if (current->end > start) return current->owner;
    current->next_inv = make(task_id, start, finish, current, nullptr);
    return kNoConflict;
  }

  // The following record is tested first, then the current one.
  if (following->begin < finish) return following->owner;
  if (current->end > start) return current->owner;
  interval* const added = make(task_id, start, finish, current, following);
  current->next_inv = added;
  following->prev_inv = added;
  return kNoConflict;
}

}  // namespace tessivo
