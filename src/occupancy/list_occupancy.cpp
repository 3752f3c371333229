#include "occupancy/list_occupancy.h"

namespace tessivo {

ListOccupancy::Interval* ListOccupancy::make(std::int32_t task, std::int32_t start,
                                             std::int32_t finish, Interval* next) {
  records_.push_back(std::make_unique<Interval>(Interval{start, finish, task, next}));
  return records_.back().get();
}

Conflict ListOccupancy::locate(std::int32_t processor, std::int32_t start, std::int32_t finish,
                               Interval**& link) {
  Interval*& head = first_[processor];

  // An empty list takes the interval as its only record; an interval that
  // begins before the first record conflicts with it or goes in front of it.
  if (head == nullptr || head->begin > start) {
    if (head != nullptr && head->begin < finish) return head->owner;
    link = &head;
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
  link = &current->next;
  return kNoConflict;
}

Conflict ListOccupancy::insert(std::int32_t task, std::int32_t processor, std::int32_t start,
                               std::int32_t finish) {
  Interval** link = nullptr;
  const Conflict conflict = locate(processor, start, finish, link);
  if (conflict == kNoConflict) *link = make(task, start, finish, *link);
  return conflict;
}

Conflict ListOccupancy::probe(std::int32_t processor, std::int32_t start, std::int32_t finish) {
  Interval** link = nullptr;
  return locate(processor, start, finish, link);
}

}  // namespace tessivo
