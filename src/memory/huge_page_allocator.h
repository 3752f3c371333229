#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

namespace tessivo {

// An allocator for tables that may grow large. An allocation of 512 KiB or more
// is rounded up to whole 2 MiB pages, aligned to them and offered to the system
// as huge pages: a table of many megabytes then costs a page fault per 2 MiB on
// first touch instead of one per 4 KiB, which on some machines is most of the
// time spent filling it. Smaller allocations are plain.
template <class T>
struct HugePageAllocator {
  using value_type = T;
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static constexpr std::size_t kThreshold = std::size_t{1} << 19;

  HugePageAllocator() = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) {}

  T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    const std::size_t bytes = count * sizeof(T);
    void* memory = nullptr;
    if (bytes >= kThreshold) {
      const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
      memory = std::aligned_alloc(kHugePage, rounded);
#ifdef MADV_HUGEPAGE
      if (memory != nullptr) ::madvise(memory, rounded, MADV_HUGEPAGE);  // a hint only
#endif
    } else {
      memory = std::malloc(bytes == 0 ? 1 : bytes);
    }
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, std::size_t) { std::free(memory); }

  template <class U>
  bool operator==(const HugePageAllocator<U>&) const { return true; }
};

// A vector whose large buffers are backed by huge pages where the system can.
template <class T>
using LargeVector = std::vector<T, HugePageAllocator<T>>;

}  // namespace tessivo
