#include "occupancy/occupancy.h"

#include <algorithm>
#include <cstring>

namespace tessivo {

Occupancy::Ref Occupancy::make_ref(std::int32_t task_id, std::int32_t start, std::int32_t finish) {
  if (!intervals_.empty()) {
    const Interval& latest = intervals_.back();
    if (latest.begin == start && latest.end == finish && latest.owner == task_id) {
      return static_cast<Ref>(intervals_.size() - 1);
    }
  }
  intervals_.push_back({start, finish, task_id});
  return static_cast<Ref>(intervals_.size() - 1);
}

std::optional<std::int32_t> Occupancy::proc_ins_tpi(std::int32_t task_id, std::int32_t proc_num,
                                                    std::int32_t start, std::int32_t finish) {
  Tree& tree = trees_[proc_num];
  if (tree.root == kNone) {
    const Ref ref = make_ref(task_id, start, finish);
    const std::uint32_t leaf_index = leaves_.allocate();
    Leaf& leaf = leaves_[leaf_index];
    leaf.count = 1;
    leaf.next = kNone;
    leaf.refs[0] = ref;
    tree.root = tree.rightmost = leaf_index;
    tree.last = ref;
    tree.last_begin = start;
    tree.last_end = finish;
    return std::nullopt;
  }
  if (start >= tree.last_begin) {
    // The new interval begins at or after the latest one: it overlaps that one
    // (whether it begins inside it or exactly with it) or comes after it.
    if (start < tree.last_end) return intervals_[tree.last].owner;
    const Ref ref = make_ref(task_id, start, finish);
    append(tree, ref);
    tree.last = ref;
    tree.last_begin = start;
    tree.last_end = finish;
    return std::nullopt;
  }
  return insert_inside(tree, task_id, start, finish);
}

void Occupancy::append(Tree& tree, Ref ref) {
  Leaf& leaf = leaves_[tree.rightmost];
  if (leaf.count < kLeafCapacity) {
    leaf.refs[leaf.count++] = ref;
    return;
  }
  // The rightmost leaf is full: a new leaf to its right takes the interval,
  // so leaves filled in time order stay full.
  const std::uint32_t fresh_index = leaves_.allocate();
  Leaf& fresh = leaves_[fresh_index];
  fresh.count = 1;
  fresh.next = kNone;
  fresh.refs[0] = ref;
  leaf.next = fresh_index;
  tree.rightmost = fresh_index;

  Step path[kMaxHeight];
  std::uint32_t node = tree.root;
  for (std::uint32_t depth = 0; depth < tree.height; ++depth) {
    const Inner& inner = inners_[node];
    path[depth] = {node, inner.count - 1};
    node = inner.children[inner.count - 1];
  }
  insert_in_parent(tree, path, tree.height, begin_of(ref), fresh_index, true);
}

std::optional<std::int32_t> Occupancy::insert_inside(Tree& tree, std::int32_t task_id,
                                                     std::int32_t start, std::int32_t finish) {
  // Descend to the leaf holding the last interval that begins before `start`:
  // at each level, the last child whose smallest beginning is below `start`,
  // or the first child when there is none.
  Step path[kMaxHeight];
  std::uint32_t node = tree.root;
  for (std::uint32_t depth = 0; depth < tree.height; ++depth) {
    const Inner& inner = inners_[node];
    const std::int32_t* const keys_end = inner.keys + inner.count;
    const auto child = static_cast<std::uint32_t>(
        std::lower_bound(inner.keys + 1, keys_end, start) - inner.keys - 1);
    path[depth] = {node, child};
    node = inner.children[child];
  }
  const std::uint32_t leaf_index = node;
  const Leaf& leaf = leaves_[leaf_index];
  const auto before = static_cast<std::uint32_t>(
      std::partition_point(leaf.refs, leaf.refs + leaf.count,
                           [&](Ref ref) { return begin_of(ref) < start; }) -
      leaf.refs);

  // The interval after position `i` of this leaf, or kNone.
  auto following_of = [&](std::uint32_t i) -> Ref {
    if (i + 1 < leaf.count) return leaf.refs[i + 1];
    return leaf.next == kNone ? kNone : leaves_[leaf.next].refs[0];
  };

  // `current` is the last interval that begins before `start`; when none
  // does, the first interval, if it begins exactly at `start`.
  Ref current;
  std::uint32_t at;  // where the new interval goes in this leaf
  if (before == 0) {
    // Only the leftmost leaf can hold no interval beginning before `start`.
    const Interval& first = intervals_[leaf.refs[0]];
    if (first.begin > start) {
      if (first.begin < finish) return first.owner;
      insert_in_leaf(tree, path, leaf_index, 0, make_ref(task_id, start, finish));
      return std::nullopt;
    }
    current = leaf.refs[0];
    at = 1;
  } else {
    current = leaf.refs[before - 1];
    at = before;
  }
  const Ref following = following_of(at - 1);

  // The interval after `current` is tested first, then `current` itself.
  if (following != kNone && intervals_[following].begin < finish) {
    return intervals_[following].owner;
  }
  if (intervals_[current].end > start) return intervals_[current].owner;
  insert_in_leaf(tree, path, leaf_index, at, make_ref(task_id, start, finish));
  return std::nullopt;
}

void Occupancy::insert_in_leaf(Tree& tree, Step* path, std::uint32_t leaf_index, std::uint32_t at,
                               Ref ref) {
  Leaf& leaf = leaves_[leaf_index];
  if (leaf.count < kLeafCapacity) {
    std::memmove(leaf.refs + at + 1, leaf.refs + at, (leaf.count - at) * sizeof(Ref));
    leaf.refs[at] = ref;
    ++leaf.count;
    return;
  }
  // Split: the right half moves to a new leaf, then the interval goes into
  // its half (the left one when it falls on the boundary, so that the right
  // leaf's smallest beginning is an old one).
  constexpr std::uint32_t kKeep = kLeafCapacity / 2;
  const std::uint32_t right_index = leaves_.allocate();
  Leaf& right = leaves_[right_index];
  right.count = kLeafCapacity - kKeep;
  std::memcpy(right.refs, leaf.refs + kKeep, right.count * sizeof(Ref));
  right.next = leaf.next;
  leaf.next = right_index;
  leaf.count = kKeep;
  if (tree.rightmost == leaf_index) tree.rightmost = right_index;

  Leaf& target = at <= kKeep ? leaf : right;
  const std::uint32_t target_at = at <= kKeep ? at : at - kKeep;
  std::memmove(target.refs + target_at + 1, target.refs + target_at,
               (target.count - target_at) * sizeof(Ref));
  target.refs[target_at] = ref;
  ++target.count;

  insert_in_parent(tree, path, tree.height, begin_of(right.refs[0]), right_index, false);
}

void Occupancy::insert_in_parent(Tree& tree, Step* path, std::uint32_t depth, std::int32_t key,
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
