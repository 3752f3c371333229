#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tessivo {

// The free processors of a machine of processors 0 to size-1, handed out
// lowest-numbered first. A bit per processor, and a bit per word of those
// telling whether it holds a free one, so that taking k processors costs k
// plus one step per 64 words passed over, never a scan of the machine.
class FreeProcessors {
 public:
  explicit FreeProcessors(std::int32_t size);

  std::int32_t size() const { return size_; }
  std::int64_t free_count() const { return free_count_; }

  // Appends the `count` lowest-numbered free processors to `out`, in
  // increasing order, and marks them busy. `count` is at most free_count().
  void take(std::int32_t count, std::vector<std::int32_t>& out);
  // Marks processors taken before free again.
  void give_back(std::span<const std::int32_t> processors);

 private:
  std::int32_t size_;
  std::int64_t free_count_;
  std::vector<std::uint64_t> free_bits_;   // bit p % 64 of word p / 64: processor p is free
  std::vector<std::uint64_t> word_bits_;   // bit w % 64 of word w / 64: free_bits_[w] is not 0
};

}  // namespace tessivo
