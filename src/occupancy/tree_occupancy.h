#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "memory/large_tables.h"
#include "occupancy/block_pool.h"
#include "occupancy/conflict.h"
#include "occupancy/processor_table.h"

namespace tessivo {

// The busy intervals of every processor, answering each insertion exactly as
// the per-processor list walk of ListOccupancy does (same conflict owner in
// every case) for intervals with start < finish, in O(log k) for k intervals
// on the processor and in O(1) for an interval that begins at or after the
// beginning of the processor's latest one. The structure that tessivo uses.
//
// Each processor keeps a B+tree of references to its intervals, ordered by
// their beginnings. An interval is stored once, in a table shared by all
// processors: consecutive insertions of one task's interval on several
// processors share one entry, so a processor assignment costs a 4-byte
// reference, and memory, which must be zeroed by the system before first use,
// stays small.
class TreeOccupancy {
 public:
  // Node memory comes from `pages` when given, ready before it is needed.
  explicit TreeOccupancy(PageSupply* pages = nullptr) : leaves_(pages), inners_(pages) {}

  // Enters the interval [start, finish) of task `task` on `processor` (not
  // negative) and returns kNoConflict, or returns the owner of a recorded
  // interval that conflicts with it, entering nothing. Requires start < finish.
  [[gnu::always_inline]] Conflict insert(std::int32_t task, std::int32_t processor,
                                         std::int32_t start, std::int32_t finish) {
    Ref ref = kNone;
    return insert_into(trees_[processor], task, start, finish, ref);
  }

  // insert() on processors first to last (not negative) in turn, up to the
  // first conflict: returns the number of processors entered (last - first +
  // 1 for all of them), and the owner met at the next one in `conflict`.
  // Walks each page of the processor table once.
  [[gnu::always_inline]] std::int64_t insert_range(std::int32_t task, std::int32_t first,
                                                 std::int32_t last, std::int32_t start,
                                                 std::int32_t finish, Conflict& conflict) {
    std::int64_t processor = first;
    Ref ref = kNone;  // the range's interval, once made
    while (processor <= last) {
      const auto p = static_cast<std::int32_t>(processor);
      Tree* const trees = &trees_[p];
      const std::int64_t here =
          std::min<std::int64_t>(trees_.contiguous_from(p), std::int64_t{last} - p + 1);
      for (std::int64_t k = 0; k < here; ++k) {
        conflict = insert_into(trees[k], task, start, finish, ref);
        if (conflict != kNoConflict) return processor + k - first;
      }
      processor += here;
    }
    return std::int64_t{last} - first + 1;
  }

  // The answer that insert() would give for an interval [start, finish) on
  // `processor`, entering nothing: lets a caller test all the processors of
  // a line before it enters any. Requires start < finish.
  Conflict probe(std::int32_t processor, std::int32_t start, std::int32_t finish) {
    Tree& tree = trees_[processor];
    if (tree.root == kNone) return kNoConflict;
    if (start >= tree.last_begin) return start < tree.last_end ? owners_[tree.last] : kNoConflict;
    return probe_elsewhere(tree, start, finish);
  }

 private:
  using Ref = std::uint32_t;  // index into the interval columns
  static constexpr std::uint32_t kNone = UINT32_MAX;
  static constexpr std::uint32_t kLeafCapacity = 62;   // a leaf fills 256 bytes
  static constexpr std::uint32_t kInnerCapacity = 31;  // an inner node fills 256 bytes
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

  // The interval of a task: the latest one again when the same task's interval
  // is entered on one processor after another, else a new one.
  Ref make_ref(std::int32_t task, std::int32_t start, std::int32_t finish) {
    if (latest_.begin == start && latest_.end == finish && latest_.owner == task &&
        latest_ref_ != kNone) {
      return latest_ref_;
    }
    return add_interval(task, start, finish);
  }
  [[gnu::noinline]] Ref add_interval(std::int32_t task, std::int32_t start, std::int32_t finish);
  std::int32_t begin_of(Ref ref) const { return begins_[ref]; }
  std::uint32_t new_leaf();

  // `ref` is the interval [start, finish) of `task` when an earlier
  // insertion of it made it, else kNone; an append makes it once.
  [[gnu::always_inline]] Conflict insert_into(Tree& tree, std::int32_t task, std::int32_t start,
                                              std::int32_t finish, Ref& ref) {
    if (tree.root != kNone && start >= tree.last_begin) {
      // The new interval begins at or after the latest one: it overlaps that
      // one (whether it begins inside it or exactly with it) or comes after it.
      if (start < tree.last_end) return owners_[tree.last];
      if (ref == kNone) ref = make_ref(task, start, finish);
      tree.last = ref;
      tree.last_begin = start;
      tree.last_end = finish;
      // The count of the rightmost leaf lives in the tree, so that an append
      // stores one reference into the leaf and touches nothing else of it.
      const std::uint32_t count = tree.rightmost_count;
      if (count < kLeafCapacity) {
        tree.rightmost_leaf->refs[count] = tree.last;
        tree.rightmost_count = count + 1;
      } else {
        append_leaf(tree, tree.last);
      }
      return kNoConflict;
    }
    return insert_elsewhere(tree, task, start, finish);
  }

  // Brings the rightmost leaf's own count up to date, before it is read.
  static void sync_rightmost(Tree& tree) {
    if (tree.rightmost_leaf != nullptr) tree.rightmost_leaf->count = tree.rightmost_count;
  }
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

  ProcessorTable<Tree> trees_;
  // The intervals, one column each, so that searches by beginning touch only
  // the beginnings.
  LargeVector<std::int32_t> begins_;
  LargeVector<std::int32_t> ends_;
  LargeVector<std::int32_t> owners_;
  Interval latest_{};          // the interval added last, at index latest_ref_
  Ref latest_ref_ = kNone;
  BlockPool<Leaf> leaves_;
  BlockPool<Inner> inners_;
};

}  // namespace tessivo
