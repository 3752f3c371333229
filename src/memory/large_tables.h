#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

namespace tessivo {

// Large tables: memory in whole 2 MiB pages offered to the system as huge
// pages. A table of many megabytes then costs a page fault per 2 MiB on first
// touch instead of one per 4 KiB, which on some machines is most of the time
// spent filling it.
inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

// `bytes` rounded up to whole huge pages, aligned to them. Release with
// std::free. Throws std::bad_alloc.
inline void* allocate_huge_pages(std::size_t bytes) {
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  if (rounded < bytes) throw std::bad_alloc();
  void* memory = std::aligned_alloc(kHugePage, rounded);
  if (memory == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  ::madvise(memory, rounded, MADV_HUGEPAGE);  // a hint; failure is harmless
#endif
  return memory;
}

// An allocator that backs allocations of 512 KiB or more with huge pages;
// smaller ones are plain.
template <class T>
struct HugePageAllocator {
  using value_type = T;
  static constexpr std::size_t kThreshold = std::size_t{1} << 19;

  HugePageAllocator() = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) {}

  T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    const std::size_t bytes = count * sizeof(T);
    if (bytes >= kThreshold) return static_cast<T*>(allocate_huge_pages(bytes));
    void* memory = std::malloc(bytes == 0 ? 1 : bytes);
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

// Called before each append: once a table proves large (it holds 1024
// entries), it gets room for 65536 at once, so that it fills huge pages from
// there on instead of growing through small allocations; a small run stays
// small.
template <class T>
void reserve_once_large(LargeVector<T>& table) {
  constexpr std::size_t kProvesLarge = 1024;
  constexpr std::size_t kLargeRoom = std::size_t{1} << 16;
  if (table.size() == kProvesLarge) table.reserve(kLargeRoom);
}

}  // namespace tessivo
