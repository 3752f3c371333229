#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "occupancy/conflict.h"
#include "occupancy/processor_table.h"

namespace tessivo {

// The busy intervals of every processor as time-ordered, doubly linked lists
// of records, one record allocated per interval entered, searched from the
// head on every insertion. Kept small and literal: it defines the answers
// that the fast occupancy structure must give.
class ListOccupancy {
 public:
  // Enters the interval [start, finish) of task `task_id` into the list of
  // processor `proc_num` (not negative) and returns kNoConflict, or returns
  // the owner of a recorded interval that conflicts with it, leaving the list
  // as it was.
  Conflict proc_ins_tpi(std::int32_t task_id, std::int32_t proc_num, std::int32_t start,
                        std::int32_t finish);

 private:
  // One busy interval [begin, end) of task `owner` on one processor.
  struct interval {
    std::int32_t begin;
    std::int32_t end;
    std::int32_t owner;
    interval* next_inv;  // the next (later) record of the processor
    interval* prev_inv;  // the previous (earlier) record
  };

  interval* make(std::int32_t task_id, std::int32_t start, std::int32_t finish, interval* prev,
                 interval* next);

  ProcessorTable<interval*> proc_occ_;  // the first record of each list, or none
  std::vector<std::unique_ptr<interval>> records_;  // owns every record
};

}  // namespace tessivo
