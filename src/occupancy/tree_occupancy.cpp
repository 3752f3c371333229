#include "occupancy/tree_occupancy.h"

#include <cstring>

namespace tessivo {

namespace {

// Beginnings are sorted, so counting those below `start` finds its place; a
// count over a node of fixed size needs no branch per entry.
template <class Begin>
std::uint32_t count_below(std::uint32_t count, std::int32_t start, Begin begin_at) {
  std::uint32_t below = 0;
  for (std::uint32_t i = 0; i < count; ++i) below += begin_at(i) < start ? 1 : 0;
  return below;
}

}  // namespace

void TreeOccupancy::build_trees() {
  in_order_ = false;
  // Every range was entered in time order on each of its processors, so
  // entering them again in the same order appends each interval.
  appended_.replay([&](Ref ref, std::int32_t first, std::int32_t last) {
    const std::int32_t start = intervals_.begin(ref);
    const std::int32_t finish = intervals_.end(ref);
    trees_.walk(first, last, [&](Tree* trees, std::int64_t here) {
      for (std::int64_t k = 0; k < here; ++k) {
        if (trees[k].root == kNone) {
          plant(trees[k], ref, start, finish);
        } else {
          append(trees[k], ref, start, finish);
        }
      }
      return here;
    });
  });
  appended_ = InOrderOccupancy();
}

void TreeOccupancy::hand_over(EnteredIntervals& into) {
  Ref interval = kNone;
  appended_.replay([&](Ref ref, std::int32_t first, std::int32_t last) {
    if (ref != interval) {
      into.add_before(intervals_.owner(ref), intervals_.begin(ref), intervals_.end(ref));
      interval = ref;
    }
    into.add(first, last);
  });
  appended_ = InOrderOccupancy();
  intervals_ = IntervalTable();
}

void TreeOccupancy::clear() {
  intervals_ = IntervalTable();
  in_order_ = true;
  appended_ = InOrderOccupancy();
  trees_ = ProcessorTable<Tree>();
  leaves_.clear();
  inners_.clear();
}

std::int64_t TreeOccupancy::insert_range_in_trees(std::int32_t task, std::int32_t first,
                                                std::int32_t last, std::int32_t start,
                                                std::int32_t finish, Conflict& conflict) {
  conflict = kNoConflict;
  Ref ref = kNone;  // the range's interval, once made
  return trees_.walk(first, last, [&](Tree* trees, std::int64_t here) {
    for (std::int64_t k = 0; k < here; ++k) {
      conflict = insert_into(trees[k], task, start, finish, ref);
      if (conflict != kNoConflict) return k;
    }
    return here;
  });
}

void TreeOccupancy::plant(Tree& tree, Ref ref, std::int32_t start, std::int32_t finish) {
  tree.root = new_leaf();
  tree.rightmost_leaf = &leaves_[tree.root];
  tree.rightmost_leaf->refs[0] = ref;
  tree.rightmost_leaf->count = 1;
  tree.rightmost_count = 1;
  tree.last = ref;
  tree.last_begin = start;
  tree.last_end = finish;
}

std::uint32_t TreeOccupancy::new_leaf() {
  const std::uint32_t index = leaves_.allocate();
  Leaf& leaf = leaves_[index];
  leaf.count = 0;
  leaf.next = kNone;
  return index;
}

void TreeOccupancy::append_leaf(Tree& tree, Ref ref) {
  // A new leaf to the right of the full one takes the interval, so leaves
  // filled in time order stay full.
  sync_rightmost(tree);
  Leaf& leaf = *tree.rightmost_leaf;
  const std::uint32_t fresh_index = new_leaf();
  Leaf& fresh = leaves_[fresh_index];
  fresh.refs[0] = ref;
  fresh.count = 1;
  leaf.next = fresh_index;
  tree.rightmost_leaf = &fresh;
  tree.rightmost_count = 1;

  Step path[kMaxHeight];
  std::uint32_t node = tree.root;
  for (std::uint32_t depth = 0; depth < tree.height; ++depth) {
    const Inner& inner = inners_[node];
    path[depth] = {node, inner.count - 1};
    node = inner.children[inner.count - 1];
  }
  insert_in_parent(tree, path, tree.height, begin_of(ref), fresh_index, true);
}

template <bool kEnter>
inline Conflict TreeOccupancy::locate(Tree& tree, std::int32_t task, std::int32_t start,
                                      std::int32_t finish) {
  // Descend to the leaf holding the last interval that begins before `start`:
  // at each level, the last child whose smallest beginning is below `start`,
  // or the first child when there is none.
  Step path[kMaxHeight];
  std::uint32_t node = tree.root;
  for (std::uint32_t depth = 0; depth < tree.height; ++depth) {
    const Inner& inner = inners_[node];
    const std::uint32_t child =
        count_below(inner.count - 1, start, [&](std::uint32_t i) { return inner.keys[i + 1]; });
    path[depth] = {node, child};
    node = inner.children[child];
  }
  const std::uint32_t leaf_index = node;
  Leaf& leaf = leaves_[leaf_index];
  // The rightmost leaf's own count is brought up to date when it is the one
  // searched (only the tree keeps it on appends).
  if (&leaf == tree.rightmost_leaf) leaf.count = tree.rightmost_count;
  // How many intervals of the leaf begin before `start`: a binary search
  // whose steps pick a half without a branch, so that none is mispredicted.
  const Ref* base = leaf.refs;
  for (std::uint32_t rest = leaf.count; rest > 1;) {
    const std::uint32_t half = rest / 2;
    base += half * static_cast<std::uint32_t>(begin_of(base[half - 1]) < start);
    rest -= half;
  }
  const auto before =
      static_cast<std::uint32_t>(base - leaf.refs) + (begin_of(*base) < start ? 1 : 0);

  // `current` is the last interval that begins before `start`; when none
  // does, the first interval, if it begins exactly at `start`. `at` is where
  // the new interval would go in this leaf.
  std::uint32_t at = before;
  if (before == 0) {
    // Only the leftmost leaf can hold no interval beginning before `start`.
    const Ref first = leaf.refs[0];
    if (intervals_.begin(first) > start) {
      if (intervals_.begin(first) < finish) return intervals_.owner(first);
      if constexpr (kEnter) {
        insert_in_leaf(tree, path, leaf_index, 0, intervals_.make(task, start, finish));
      }
      return kNoConflict;
    }
    at = 1;
  }
  const Ref current = leaf.refs[at - 1];
  // The interval after `current`: in this leaf, or first in the next one.
  Ref following = kNone;
  if (at < leaf.count) {
    following = leaf.refs[at];
  } else if (leaf.next != kNone) {
    following = leaves_[leaf.next].refs[0];
  }

  // The interval after `current` is tested first, then `current` itself.
  if (following != kNone && intervals_.begin(following) < finish) {
    return intervals_.owner(following);
  }
  if (intervals_.end(current) > start) return intervals_.owner(current);
  if constexpr (kEnter) {
    insert_in_leaf(tree, path, leaf_index, at, intervals_.make(task, start, finish));
  }
  return kNoConflict;
}

Conflict TreeOccupancy::insert_elsewhere(Tree& tree, std::int32_t task, std::int32_t start,
                                         std::int32_t finish) {
  if (tree.root == kNone) {
    plant(tree, intervals_.make(task, start, finish), start, finish);
    return kNoConflict;
  }
  return locate<true>(tree, task, start, finish);
}

Conflict TreeOccupancy::probe_elsewhere(Tree& tree, std::int32_t start, std::int32_t finish) {
  return locate<false>(tree, 0, start, finish);
}

void TreeOccupancy::insert_in_leaf(Tree& tree, Step* path, std::uint32_t leaf_index, std::uint32_t at,
                               Ref ref) {
  Leaf& leaf = leaves_[leaf_index];
  if (leaf.count < kLeafCapacity) {
    std::memmove(leaf.refs + at + 1, leaf.refs + at, (leaf.count - at) * sizeof(Ref));
    leaf.refs[at] = ref;
    ++leaf.count;
    if (&leaf == tree.rightmost_leaf) tree.rightmost_count = leaf.count;
    return;
  }
  // Split: the right half moves to a new leaf, then the interval goes into
  // its half (the left one when it falls on the boundary, so that the right
  // leaf's smallest beginning is an old one).
  constexpr std::uint32_t kKeep = (kLeafCapacity + 1) / 2;
  const std::uint32_t right_index = new_leaf();
  Leaf& right = leaves_[right_index];
  right.count = kLeafCapacity - kKeep;
  std::memcpy(right.refs, leaf.refs + kKeep, right.count * sizeof(Ref));
  right.next = leaf.next;
  leaf.next = right_index;
  leaf.count = kKeep;
  if (tree.rightmost_leaf == &leaf) tree.rightmost_leaf = &right;

  Leaf& target = at <= kKeep ? leaf : right;
  const std::uint32_t target_at = at <= kKeep ? at : at - kKeep;
  std::memmove(target.refs + target_at + 1, target.refs + target_at,
               (target.count - target_at) * sizeof(Ref));
  target.refs[target_at] = ref;
  ++target.count;
  // Only the rightmost leaf's count lives in the tree; another leaf's stays
  // in the leaf.
  if (&target == tree.rightmost_leaf || &right == tree.rightmost_leaf) {
    tree.rightmost_count = tree.rightmost_leaf->count;
  }

  insert_in_parent(tree, path, tree.height, begin_of(right.refs[0]), right_index, false);
}

void TreeOccupancy::insert_in_parent(Tree& tree, Step* path, std::uint32_t depth, std::int32_t key,
                                 std::uint32_t child, bool append) {
  if (depth == 0) {
    // The root was split: a new root above the two halves.
    const std::uint32_t root_index = inners_.allocate();
    Inner& root = inners_[root_index];
    root.count = 2;
    root.keys[0] = 0;  // never read
    root.children[0] = tree.root;
    root.keys[1] = key;
    root.children[1] = child;
    tree.root = root_index;
    ++tree.height;
    return;
  }
  const Step step = path[depth - 1];
  Inner& inner = inners_[step.node];
  const std::uint32_t at = step.child + 1;
  if (inner.count < kInnerCapacity) {
    const std::uint32_t moved = inner.count - at;
    std::memmove(inner.keys + at + 1, inner.keys + at, moved * sizeof(std::int32_t));
    std::memmove(inner.children + at + 1, inner.children + at, moved * sizeof(std::uint32_t));
    inner.keys[at] = key;
    inner.children[at] = child;
    ++inner.count;
    return;
  }

  // Split a full node: lay out its children with the new one, keep the first
  // `keep` of them and move the rest to a new node to its right.
  std::int32_t keys[kInnerCapacity + 1];
  std::uint32_t children[kInnerCapacity + 1];
  std::memcpy(keys, inner.keys, at * sizeof(std::int32_t));
  std::memcpy(children, inner.children, at * sizeof(std::uint32_t));
  keys[at] = key;
  children[at] = child;
  std::memcpy(keys + at + 1, inner.keys + at, (kInnerCapacity - at) * sizeof(std::int32_t));
  std::memcpy(children + at + 1, inner.children + at, (kInnerCapacity - at) * sizeof(std::uint32_t));

  const std::uint32_t keep = append ? kInnerCapacity : (kInnerCapacity + 1) / 2;
  const std::uint32_t right_index = inners_.allocate();
  Inner& right = inners_[right_index];
  right.count = kInnerCapacity + 1 - keep;
  std::memcpy(right.keys, keys + keep, right.count * sizeof(std::int32_t));
  std::memcpy(right.children, children + keep, right.count * sizeof(std::uint32_t));
  inner.count = keep;
  std::memcpy(inner.keys, keys, keep * sizeof(std::int32_t));
  std::memcpy(inner.children, children, keep * sizeof(std::uint32_t));

  insert_in_parent(tree, path, depth - 1, keys[keep], right_index, append);
}

}  // namespace tessivo
