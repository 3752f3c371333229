#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tessivo {

// Fixed-size records handed out by 32-bit index and stored in large blocks:
// no allocation per record, and a record never moves once made, so references
// to it stay valid as the pool grows. Memory is only touched as records are
// used.
template <class T, int kBlockBits = 10>
class BlockPool {
 public:
  static constexpr std::uint32_t kBlockSize = std::uint32_t{1} << kBlockBits;

  std::uint32_t allocate() {
    if (size_ == blocks_.size() * kBlockSize) {
      blocks_.push_back(std::make_unique_for_overwrite<T[]>(kBlockSize));
    }
    return size_++;
  }

  T& operator[](std::uint32_t index) { return blocks_[index >> kBlockBits][index & (kBlockSize - 1)]; }
  const T& operator[](std::uint32_t index) const {
    return blocks_[index >> kBlockBits][index & (kBlockSize - 1)];
  }

  std::size_t size() const { return size_; }

 private:
  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace tessivo
