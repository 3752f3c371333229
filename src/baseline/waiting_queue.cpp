/*
 * Keeps one set of job indices in two forms that joining and leaving update together: a tree of
 * minima and a two-level bitmap. Plain walks read just the bitmap, while searches under limits
 * descend the tree. Jobs are looked up in the caller's span, whose data must therefore outlive the
 * queue.
 */
#include "baseline/waiting_queue.h"

#include <algorithm>
#include <bit>

namespace tessivo {

WaitingQueue::WaitingQueue(std::span<const BaselineJob> jobs) : jobs_(jobs) {
  while (leaves_ < jobs.size()) leaves_ *= 2;
  // Node 0 stays unused. Five jobs give 8 leaves and 16 nodes, with job 3 at node 11.
  smallest_.assign(2 * leaves_, Smallest{kNotWaiting, kLongest});
  waiting_bits_.assign((jobs.size() + 63) / 64, 0);
  word_bits_.assign((waiting_bits_.size() + 63) / 64, 0);
}

void WaitingQueue::join(std::int32_t index) {
  const auto at = static_cast<std::size_t>(index);
  const BaselineJob& job = jobs_[at];
  set(index, Smallest{static_cast<std::uint32_t>(job.width), job.estimate});
  waiting_bits_[at / 64] |= std::uint64_t{1} << (at % 64);
  // 4096 is 64 words of 64 bits: index 5000 is bit 8 of word 78, which is bit 14 of summary word
  // 1.
  word_bits_[at / 4096] |= std::uint64_t{1} << (at / 64 % 64);
}

void WaitingQueue::leave(std::int32_t index) {
  const auto at = static_cast<std::size_t>(index);
  set(index, Smallest{kNotWaiting, kLongest});
  std::uint64_t& word = waiting_bits_[at / 64];
  word &= ~(std::uint64_t{1} << (at % 64));
  // Cleared just when the word empties; sooner, next_waiting would skip the other jobs in it.
  if (word == 0) word_bits_[at / 4096] &= ~(std::uint64_t{1} << (at / 64 % 64));
}

std::int32_t WaitingQueue::next_waiting(std::int32_t from) const {
  auto at = static_cast<std::size_t>(std::max(from, 0));
  std::size_t word = at / 64;
  if (word >= waiting_bits_.size()) return kNone;
  std::uint64_t bits = waiting_bits_[word] & (~std::uint64_t{0} << (at % 64));
  // The next word that holds a waiting job, through the words' bits.
  for (std::size_t next_word = word + 1; bits == 0 && next_word < waiting_bits_.size();) {
    const std::uint64_t words =
        word_bits_[next_word / 64] & (~std::uint64_t{0} << (next_word % 64));
    if (words == 0) {
      // On to the next summary word: from 70 to 128.
      next_word = (next_word / 64 + 1) * 64;
      continue;
    }
    word = next_word / 64 * 64 + static_cast<std::size_t>(std::countr_zero(words));
    bits = waiting_bits_[word];
  }
  if (bits == 0) return kNone;
  return static_cast<std::int32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
}

void WaitingQueue::set(std::int32_t index, Smallest leaf) {
  std::size_t node = leaves_ + static_cast<std::size_t>(index);
  smallest_[node] = leaf;
  for (node /= 2; node >= 1; node /= 2) {
    const Smallest& left = smallest_[2 * node];
    const Smallest& right = smallest_[2 * node + 1];
    // The two minima may come from different jobs: (width 2, estimate 100) and (8, 10) give (2,
    // 10).
    smallest_[node] = Smallest{std::min(left.width, right.width), std::min(left.estimate, right.estimate)};
  }
}

std::int32_t WaitingQueue::next_startable(std::int32_t from, std::int64_t free,
                                          std::int64_t longest_estimate, std::int64_t extra) const {
  if (from < 0 || static_cast<std::size_t>(from) >= leaves_) return kNone;
  return find(1, 0, leaves_, Limits{static_cast<std::size_t>(from), free, longest_estimate, extra});
}

// The first leaf at or after limits.from under `node` (which covers leaves
// low..high-1) that qualifies. A range whose smallest width and estimate
// cannot qualify is passed over whole.
std::int32_t WaitingQueue::find(std::size_t node, std::size_t low, std::size_t high,
                                const Limits& limits) const {
  // An admitted range may still hold no match: (2, 10) passes with free 4, longest_estimate 50 and
  // extra 0, though neither (2, 100) nor (8, 10) does, so the right half is tried when the left
  // fails.
  if (high <= limits.from || !limits.admit(smallest_[node])) return kNone;
  if (high - low == 1) return static_cast<std::int32_t>(low);
  const std::size_t middle = low + (high - low) / 2;
  const std::int32_t left = find(2 * node, low, middle, limits);
  if (left != kNone) return left;
  return find(2 * node + 1, middle, high, limits);
}

}  // namespace tessivo
