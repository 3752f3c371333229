#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tessivo {

// One `T` per processor number, made on first use, so that memory follows the
// processors actually used, even on a machine of billions of processors.
// Numbers below kPagedLimit live in pages of kPageSize entries, a page made
// when a number in it is first used; larger numbers live in a hash map.
template <class T>
class ProcessorTable {
 public:
  static constexpr int kPageBits = 10;
  static constexpr std::int32_t kPageSize = std::int32_t{1} << kPageBits;
  static constexpr std::int32_t kPagedLimit = std::int32_t{1} << 20;

  // The entry of processor `proc_num` (not negative). A reference stays valid
  // as long as the table.
  T& operator[](std::int32_t proc_num) {
    if (proc_num < kPagedLimit) {
      const auto page = static_cast<std::size_t>(proc_num >> kPageBits);
      if (page >= pages_.size() || pages_[page] == nullptr) make_page(page);
      return pages_[page][proc_num & (kPageSize - 1)];
    }
    return sparse_[proc_num];
  }

  // How many entries from that of `proc_num` on lie one after another in
  // memory: `(&table[proc_num])[k]` is the entry of proc_num + k for k below
  // it. At least 1.
  std::int32_t contiguous_from(std::int32_t proc_num) const {
    return proc_num < kPagedLimit ? kPageSize - (proc_num & (kPageSize - 1)) : 1;
  }

  // Walks the entries of processors `first` to `last` in runs that lie one
  // after another in memory: `visit(entries, count)` returns how many of its
  // run it took, and a run not taken whole ends the walk. Returns how many
  // processors were taken.
  template <class Visit>
  std::int64_t walk(std::int32_t first, std::int32_t last, Visit visit) {
    std::int64_t processor = first;
    while (processor <= last) {
      const auto p = static_cast<std::int32_t>(processor);
      const std::int64_t here = std::min<std::int64_t>(contiguous_from(p), std::int64_t{last} - p + 1);
      const std::int64_t taken = visit(&(*this)[p], here);
      if (taken < here) return processor + taken - first;
      processor += here;
    }
    return std::int64_t{last} - first + 1;
  }

 private:
  void make_page(std::size_t page) {
    if (page >= pages_.size()) pages_.resize(page + 1);
    pages_[page] = std::make_unique<T[]>(kPageSize);
  }

  std::vector<std::unique_ptr<T[]>> pages_;
  std::unordered_map<std::int32_t, T> sparse_;
};

}  // namespace tessivo
