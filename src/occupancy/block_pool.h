#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "memory/large_tables.h"
#include "memory/page_supply.h"

namespace tessivo {

// Fixed-size records handed out by 32-bit index and stored in large blocks:
// no allocation per record, and a record never moves once made, so pointers
// to it stay valid as the pool grows. The first block is small, so that a
// small run stays small; every later block is 2 MiB, aligned so that the
// system can back it with one huge page instead of 512 small ones, each of
// which would cost a page fault on first touch.
template <class T>
class BlockPool {
 public:
  static constexpr std::size_t kBigBlockBytes = kHugePage;
  static constexpr std::uint32_t kSmallCount = 64;
  static constexpr std::uint32_t kBigCount = static_cast<std::uint32_t>(kBigBlockBytes / sizeof(T));
  static_assert((kBigCount & (kBigCount - 1)) == 0, "records must divide a block in a power of two");
  static constexpr int kBigShift = __builtin_ctz(kBigCount);
  static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>,
                "records live in raw memory");

  // Big blocks come from `supply` when one is given, else straight from the
  // system.
  explicit BlockPool(PageSupply* supply = nullptr) : supply_(supply) {}
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  std::uint32_t allocate() {
    if (size_ == UINT32_MAX) throw std::bad_alloc();  // no index left
    if (size_ == 0) {
      small_ = std::make_unique_for_overwrite<T[]>(kSmallCount);
    } else if (size_ >= kSmallCount && ((size_ - kSmallCount) & (kBigCount - 1)) == 0) {
      big_.push_back(make_big_block());
    }
    return size_++;
  }

  // Lets every record go: the pool is as new.
  void clear() {
    small_.reset();
    big_.clear();
    size_ = 0;
  }

  T& operator[](std::uint32_t index) {
    if (index < kSmallCount) return small_[index];
    index -= kSmallCount;
    return big_[index >> kBigShift][index & (kBigCount - 1)];
  }
  const T& operator[](std::uint32_t index) const { return const_cast<BlockPool&>(*this)[index]; }

 private:
  struct FreeBlock {
    void operator()(T* block) const { std::free(block); }
  };
  using BigBlock = std::unique_ptr<T[], FreeBlock>;

  BigBlock make_big_block() {
    void* block = supply_ != nullptr ? supply_->take() : allocate_huge_pages(kBigBlockBytes);
    return BigBlock(static_cast<T*>(block));
  }

  PageSupply* supply_;
  std::unique_ptr<T[]> small_;
  std::vector<BigBlock> big_;
  std::uint32_t size_ = 0;
};

}  // namespace tessivo
