#include "occupancy/list_occupancy.h"

namespace tessivo {

ListOccupancy::Interval* ListOccupancy::make(std::int32_t task, std::int32_t start,
                                             std::int32_t finish, Interval* next) {
  records_.push_back(std::make_unique<Interval>(Interval{start, finish, task, next}));
  return records_.back().get();
}

Conflict ListOccupancy::insert(std::int32_t task, std::int32_t processor, std::int32_t start,
                               std::int32_t finish) {
  Interval*& head = first_[processor];

  // An empty list takes the interval as its only record.
  if (head == nullptr) {
    head = make(task, start, finish, nullptr);
    return kNoConflict;
  }

  // The new interval begins before the first record: it conflicts with that
  // record or goes in front of it.
  if (head->begin > start) {
    if (head->begin < finish) return head->owner;
    head = make(task, start, finish, head);
    return kNoConflict;
  }

  // Walk to the last record that begins before `start` (or stay at the first).
  Interval* current = head;
  Interval* following = current->next;
  while (current->end < start && following != nullptr && following->begin < start) {
    current = following;
    following = current->next;
  }

  // The following record, if any, is tested first, then the current one.
  if (following != nullptr && following->begin < finish) return following->owner;
  if (current->end > start) return current->owner;
  current->next = make(task, start, finish, following);
  return kNoConflict;
}

}  // namespace tessivo
