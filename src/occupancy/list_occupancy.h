#pragma once

#include <cstdint>
#include <vector>

#include "occupancy/conflict.h"
#include "occupancy/processor_table.h"

namespace tessivo {

// The busy intervals of every processor as time-ordered, doubly linked lists,
// searched from the head on every insertion. Kept small and literal: it
// defines the answers that the fast occupancy structure must give.
class ListOccupancy {
 public:
  // Enters the interval [start, finish) of task `task_id` into the list of
  // processor `proc_num` (not negative) and returns kNoConflict, or returns the
  // owner of a recorded interval that conflicts with it, leaving the list as
  // it was.
  Conflict proc_ins_tpi(std::int32_t task_id, std::int32_t proc_num,
                                           std::int32_t start, std::int32_t finish);

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // One busy interval [begin, end) of task `owner` on one processor.
  struct interval {
    std::int32_t begin;
    std::int32_t end;
    std::int32_t owner;
    std::uint32_t next_inv;  // the next (later) record of the processor, or kNone
    std::uint32_t prev_inv;  // the previous (earlier) record, or kNone
  };
  struct Head {
    std::uint32_t first = kNone;
  };

  std::uint32_t make(std::int32_t task_id, std::int32_t start, std::int32_t finish,
                     std::uint32_t prev, std::uint32_t next);

  std::vector<interval> intervals_;
  ProcessorTable<Head> proc_occ_;
};

}  // namespace tessivo
