#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "memory/large_tables.h"
#include "occupancy/block_pool.h"
#include "occupancy/conflict.h"
#include "occupancy/entered_intervals.h"
#include "occupancy/in_order_occupancy.h"
#include "occupancy/interval_table.h"
#include "occupancy/processor_table.h"

namespace tessivo {

// The busy intervals of every processor, answering each insertion exactly as
// the per-processor list walk of ListOccupancy does (same conflict owner in
// every case) for intervals with start < finish. The structure that tessivo
// uses.
//
// As long as every interval was entered in time order on its processor, an
// InOrderOccupancy answers: each processor's latest interval only, in a dense
// table, and the ranges entered in order. Schedules written in order of start
// time stay there to the end. The first interval out of time order (or a probe
// of one) builds the trees from the ranges kept, the same trees as entering
// them one by one would, and the trees answer from then on.
//
// Each processor's tree is a B+tree of references to its intervals, ordered by
// their beginnings, in O(log k) for k intervals on the processor and in O(1)
// for an interval that begins at or after the beginning of the processor's
// latest one. An interval is stored once, in an IntervalTable shared by all
// processors, so a processor assignment costs a 4-byte reference, and memory,
// which must be zeroed by the system before first use, stays small.
class TreeOccupancy {
 public:
  // Node memory comes from `pages` when given, ready before it is needed.
  explicit TreeOccupancy(PageSupply* pages = nullptr) : leaves_(pages), inners_(pages) {}

  // Enters the interval [start, finish) of task `task` on `processor` (not
  // negative) and returns kNoConflict, or returns the owner of a recorded
  // interval that conflicts with it, entering nothing. Requires start < finish.
  Conflict insert(std::int32_t task, std::int32_t processor, std::int32_t start,
                  std::int32_t finish) {
    Conflict conflict = kNoConflict;
    insert_range(task, processor, processor, start, finish, conflict);
    return conflict;
  }

  // insert() on processors first to last (not negative, first <= last) in
  // turn, up to the first conflict: returns the number of processors entered
  // (last - first + 1 for all of them), and the owner met at the next one in
  // `conflict`, else kNoConflict.
  std::int64_t insert_range(std::int32_t task, std::int32_t first, std::int32_t last,
                          std::int32_t start, std::int32_t finish, Conflict& conflict) {
    if (!in_order_) return insert_range_in_trees(task, first, last, start, finish, conflict);
    bool out_of_order = false;
    const Ref ref = intervals_.make(task, start, finish);
    const std::int64_t entered =
        appended_.append_range(intervals_, ref, first, last, start, conflict, out_of_order);
    if (!out_of_order && !appended_.ranges_outgrow_trees()) return entered;
    build_trees();
    if (!out_of_order) return entered;
    return entered + insert_range_in_trees(task, static_cast<std::int32_t>(first + entered), last,
                                           start, finish, conflict);
  }

  // Whether the interval from `start` on processors first to last (not
  // negative) would leave time order, where every interval entered so far
  // came in time order on its processors (no tree was built): what a check
  // asks before it takes another way for the lines out of order. False once
  // the trees answer.
  bool would_leave_time_order(std::int32_t first, std::int32_t last, std::int32_t start) {
    return in_order_ && appended_.out_of_order(intervals_, first, last, start);
  }

  // Hands every interval entered over to `into`, as intervals of lines
  // numbered 0, and is empty after. Only while no tree was built.
  void hand_over(EnteredIntervals& into);

  // Lets every interval go: the occupancy is as new.
  void clear();

  // The answer that insert() would give for an interval [start, finish) on
  // `processor`, entering nothing: lets a caller test all the processors of
  // a line before it enters any. Requires start < finish.
  Conflict probe(std::int32_t processor, std::int32_t start, std::int32_t finish) {
    if (in_order_) {
      bool out_of_order = false;
      const Conflict conflict = appended_.probe(intervals_, processor, start, out_of_order);
      if (!out_of_order) return conflict;
      build_trees();
    }
    Tree& tree = trees_[processor];
    if (tree.root == kNone) return kNoConflict;
    if (start >= tree.last_begin) {
      return start < tree.last_end ? intervals_.owner(tree.last) : kNoConflict;
    }
    return probe_elsewhere(tree, start, finish);
  }

 private:
  using Ref = IntervalTable::Ref;
  static constexpr Ref kNone = IntervalTable::kNone;
  static constexpr std::uint32_t kLeafCapacity = 62;   // a leaf fills 256 bytes
  static constexpr std::uint32_t kInnerCapacity = 31;  // an inner node fills 256 bytes
  static constexpr std::uint32_t kMaxHeight = 24;

  struct Leaf {
    std::uint32_t count;
    std::uint32_t next;  // the leaf to the right, or kNone
    Ref refs[kLeafCapacity];
  };
  static_assert(sizeof(Leaf) == 256, "a leaf fills 256 bytes, four cache lines");
  // keys[c] is the smallest beginning in the subtree of children[c], for c >= 1.
  struct Inner {
    std::uint32_t count;
    std::int32_t keys[kInnerCapacity];
    std::uint32_t children[kInnerCapacity];
    std::uint32_t padding;
  };
  static_assert(sizeof(Inner) == 256, "an inner node fills 256 bytes, four cache lines");
  // One processor's tree, with its latest interval at hand for the O(1) path.
  struct Tree {
    Leaf* rightmost_leaf = nullptr;    // the leaf holding the latest interval
    // Its count: the leaf's own count is brought up to date only when the
    // leaf is searched, or fills (sync_rightmost).
    std::uint32_t rightmost_count = 0;
    std::uint32_t root = kNone;       // a leaf when height is 0
    std::uint32_t height = 0;         // number of inner levels
    Ref last = kNone;                 // the interval that begins latest
    std::int32_t last_begin = 0;
    std::int32_t last_end = 0;
  };
  // One step of a descent: an inner node and the child taken there.
  struct Step {
    std::uint32_t node;
    std::uint32_t child;
  };

  std::int32_t begin_of(Ref ref) const { return intervals_.begin(ref); }
  std::uint32_t new_leaf();

  // Builds the trees from the ranges that the in-order occupancy kept, and
  // answers from them from then on.
  [[gnu::noinline]] void build_trees();

  // insert_range() once the trees answer. Walks each page of the processor
  // table once.
  [[gnu::noinline]] std::int64_t insert_range_in_trees(std::int32_t task, std::int32_t first,
                                                     std::int32_t last, std::int32_t start,
                                                     std::int32_t finish, Conflict& conflict);

  // `ref` is the interval [start, finish) of `task` when an earlier
  // insertion of it made it, else kNone; an append makes it once.
  [[gnu::always_inline]] Conflict insert_into(Tree& tree, std::int32_t task, std::int32_t start,
                                              std::int32_t finish, Ref& ref) {
    if (tree.root != kNone && start >= tree.last_begin) {
      // The new interval begins at or after the latest one: it overlaps that
      // one (whether it begins inside it or exactly with it) or comes after it.
      if (start < tree.last_end) return intervals_.owner(tree.last);
      if (ref == kNone) ref = intervals_.make(task, start, finish);
      append(tree, ref, start, finish);
      return kNoConflict;
    }
    return insert_elsewhere(tree, task, start, finish);
  }

  // Appends the interval `ref`, [start, finish), to a tree that is not empty
  // and whose latest interval ends at or before `start`.
  [[gnu::always_inline]] void append(Tree& tree, Ref ref, std::int32_t start,
                                     std::int32_t finish) {
    tree.last = ref;
    tree.last_begin = start;
    tree.last_end = finish;
    // The count of the rightmost leaf lives in the tree, so that an append
    // stores one reference into the leaf and touches nothing else of it.
    const std::uint32_t count = tree.rightmost_count;
    if (count < kLeafCapacity) {
      tree.rightmost_leaf->refs[count] = ref;
      tree.rightmost_count = count + 1;
    } else {
      append_leaf(tree, ref);
    }
  }

  // Brings the rightmost leaf's own count up to date, before it is read.
  static void sync_rightmost(Tree& tree) {
    if (tree.rightmost_leaf != nullptr) tree.rightmost_leaf->count = tree.rightmost_count;
  }
  // Makes `ref`, [start, finish), the only interval of an empty tree.
  void plant(Tree& tree, Ref ref, std::int32_t start, std::int32_t finish);
  // Appends `ref` to a processor whose rightmost leaf is full.
  [[gnu::noinline]] void append_leaf(Tree& tree, Ref ref);
  // Enters an interval on a processor with no interval yet, or one that
  // begins before the latest interval there.
  [[gnu::noinline]] Conflict insert_elsewhere(Tree& tree, std::int32_t task, std::int32_t start,
                                              std::int32_t finish);
  // probe() on a tree that is not empty, where the interval begins before
  // the latest one.
  [[gnu::noinline]] Conflict probe_elsewhere(Tree& tree, std::int32_t start, std::int32_t finish);
  // Finds where [start, finish) goes in a tree that is not empty and whose
  // latest interval begins after `start`: the owner of a conflicting
  // interval, or kNoConflict, having entered the interval when `kEnter`.
  template <bool kEnter>
  [[gnu::always_inline]] Conflict locate(Tree& tree, std::int32_t task, std::int32_t start,
                                         std::int32_t finish);
  // Puts `ref` at position `at` of the leaf reached by `path`, splitting it
  // when full.
  void insert_in_leaf(Tree& tree, Step* path, std::uint32_t leaf_index, std::uint32_t at, Ref ref);
  // Enters `child`, whose smallest beginning is `key`, into the parent of the
  // node at depth `depth`, right after that node. `append` splits a full node
  // by moving only the new child out, for nodes that only grow at the right.
  void insert_in_parent(Tree& tree, Step* path, std::uint32_t depth, std::int32_t key,
                        std::uint32_t child, bool append);

  IntervalTable intervals_;
  bool in_order_ = true;         // appended_ answers; the trees are empty
  InOrderOccupancy appended_;    // emptied once the trees are built
  ProcessorTable<Tree> trees_;
  BlockPool<Leaf> leaves_;
  BlockPool<Inner> inners_;
};

}  // namespace tessivo
