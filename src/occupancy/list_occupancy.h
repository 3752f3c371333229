#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "memory/page_supply.h"
#include "occupancy/conflict.h"
#include "occupancy/processor_table.h"

namespace tessivo {

// The busy intervals of every processor as time-ordered linked lists of
// records, one record allocated per interval entered, searched from the head
// on every insertion. Kept small and literal: it defines the answers that the
// fast TreeOccupancy must give, and is the slow baseline of the benchmarks.
class ListOccupancy {
 public:
  ListOccupancy() = default;
  // For the same construction as TreeOccupancy: records are allocated one by
  // one, so there are no pages to make ready.
  explicit ListOccupancy(PageSupply*) {}

  // Enters the interval [start, finish) of task `task` into the list of
  // `processor` (not negative) and returns kNoConflict, or returns the owner
  // of a recorded interval that conflicts with it, leaving the list as it was.
  Conflict insert(std::int32_t task, std::int32_t processor, std::int32_t start,
                  std::int32_t finish);

  // The answer that insert() would give, entering nothing.
  Conflict probe(std::int32_t processor, std::int32_t start, std::int32_t finish);

 private:
  // One busy interval [begin, end) of task `owner` on one processor.
  struct Interval {
    std::int32_t begin;
    std::int32_t end;
    std::int32_t owner;
    Interval* next;  // the next (later) record of the processor
  };

  // Where [start, finish) goes in the list of `processor`: the owner of the
  // record it conflicts with, or kNoConflict with `link` pointing at the
  // link the new record takes the place of.
  Conflict locate(std::int32_t processor, std::int32_t start, std::int32_t finish,
                  Interval**& link);
  Interval* make(std::int32_t task, std::int32_t start, std::int32_t finish, Interval* next);

  ProcessorTable<Interval*> first_;  // the first record of each list, or none
  std::vector<std::unique_ptr<Interval>> records_;  // owns every record
};

}  // namespace tessivo
