#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "occupancy/block_pool.h"
#include "occupancy/processor_table.h"

namespace tessivo {

// The busy intervals of every processor, answering each insertion exactly as
// the per-processor list walk of ListOccupancy does (same conflict owner in
// every case) for intervals with start < finish, in O(log k) for k intervals
// on the processor and in O(1) for an interval that begins at or after the
// beginning of the processor's latest one.
//
// Each processor keeps a B+tree of references to intervals, ordered by their
// beginnings. Intervals are stored once, in a table shared by all processors:
// consecutive insertions of one task's interval on several processors share
// one entry, so a processor assignment costs one 4-byte reference.
class Occupancy {
 public:
  // Enters the interval [start, finish) of task `task_id` on processor
  // `proc_num` (not negative) and returns nothing, or returns the owner of a
  // recorded interval that conflicts with it, entering nothing. Requires
  // start < finish.
  std::optional<std::int32_t> proc_ins_tpi(std::int32_t task_id, std::int32_t proc_num,
                                           std::int32_t start, std::int32_t finish);

 private:
  using Ref = std::uint32_t;  // index into intervals_
  static constexpr std::uint32_t kNone = UINT32_MAX;
  static constexpr std::uint32_t kLeafCapacity = 62;   // a leaf fills 256 bytes
  static constexpr std::uint32_t kInnerCapacity = 31;  // an inner node fills 252 bytes
  static constexpr std::uint32_t kMaxHeight = 24;

  struct Interval {
    std::int32_t begin;
    std::int32_t end;
    std::int32_t owner;
  };
  struct Leaf {
    std::uint32_t count;
    std::uint32_t next;  // the leaf to the right, or kNone
    Ref refs[kLeafCapacity];
  };
  // keys[c] is the smallest beginning in the subtree of children[c], for c >= 1.
  struct Inner {
    std::uint32_t count;
    std::int32_t keys[kInnerCapacity];
    std::uint32_t children[kInnerCapacity];
  };
  // One processor's tree, with its latest interval at hand for the O(1) path.
  struct Tree {
    std::uint32_t root = kNone;       // a leaf when height is 0
    std::uint32_t height = 0;         // number of inner levels
    std::uint32_t rightmost = kNone;  // the leaf holding the latest interval
    Ref last = kNone;                 // the interval that begins latest
    std::int32_t last_begin = 0;
    std::int32_t last_end = 0;
  };
  // One step of a descent: an inner node and the child taken there.
  struct Step {
    std::uint32_t node;
    std::uint32_t child;
  };

  Ref make_ref(std::int32_t task_id, std::int32_t start, std::int32_t finish);
  std::int32_t begin_of(Ref ref) const { return intervals_[ref].begin; }

  void append(Tree& tree, Ref ref);
  std::optional<std::int32_t> insert_inside(Tree& tree, std::int32_t task_id, std::int32_t start,
                                            std::int32_t finish);
  // Puts `ref` at position `at` of the leaf reached by `path`, splitting it
  // when full.
  void insert_in_leaf(Tree& tree, Step* path, std::uint32_t leaf_index, std::uint32_t at, Ref ref);
  // Enters `child`, whose smallest beginning is `key`, into the parent of the
  // node at depth `depth`, right after that node. `append` splits a full node
  // by moving only the new child out, for nodes that only grow at the right.
  void insert_in_parent(Tree& tree, Step* path, std::uint32_t depth, std::int32_t key,
                        std::uint32_t child, bool append);

  ProcessorTable<Tree> trees_;
  std::vector<Interval> intervals_;
  BlockPool<Leaf> leaves_;
  BlockPool<Inner> inners_;
};

}  // namespace tessivo
