#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "memory/huge_page_allocator.h"

namespace tessivo {

// One `T` per processor number, made on first use. Numbers below kDenseLimit
// live in an array grown to the largest of them used so far; larger numbers
// in a hash map. So memory follows the processors actually used, even on a
// machine of billions of processors.
template <class T>
class ProcessorTable {
 public:
  static constexpr std::int32_t kDenseLimit = std::int32_t{1} << 20;

  // The entry of processor `proc_num` (not negative). A reference stays valid
  // only until the next call.
  T& operator[](std::int32_t proc_num) {
    if (proc_num < kDenseLimit) {
      const auto index = static_cast<std::size_t>(proc_num);
      if (index >= dense_.size()) grow(index);
      return dense_[index];
    }
    return sparse_[proc_num];
  }

 private:
  void grow(std::size_t index) {
    std::size_t size = dense_.size() < 1024 ? 1024 : dense_.size() * 2;
    while (size <= index) size *= 2;
    if (size > static_cast<std::size_t>(kDenseLimit)) size = kDenseLimit;
    dense_.resize(size);
  }

  LargeVector<T> dense_;
  std::unordered_map<std::int32_t, T> sparse_;
};

}  // namespace tessivo
