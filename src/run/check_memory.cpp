#include "run/check_memory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "io/byte_source.h"

namespace tessivo {

namespace {

// A check's memory beyond its schedule: the task table, the tree's first
// blocks, the buffers.
constexpr std::uint64_t kBaseMemory = std::uint64_t{96} << 20;
// Bytes of memory per byte of schedule text at a check's peak: the tree's
// intervals and the tasks kept for the metrics, measured on real traces'
// schedules with room to spare.
constexpr std::uint64_t kMemoryPerTextByte = 3;
// Text bytes per compressed byte, as for schedules' compressed text.
constexpr std::uint64_t kCompressionRatio = 8;
// What a schedule of unknown size (standard input) is taken to need.
constexpr std::uint64_t kUnknownMemory = std::uint64_t{2} << 30;

}  // namespace

std::size_t concurrent_checks(std::span<const std::uint64_t> estimates, std::size_t cores,
                              std::uint64_t available) {
  std::vector<std::uint64_t> largest(estimates.begin(), estimates.end());
  std::sort(largest.begin(), largest.end(), std::greater<>());
  std::size_t count = std::min(std::max<std::size_t>(cores, 1), largest.size());
  // The `count` largest checks running together must fit.
  const auto fits = [&](std::size_t together) {
    std::uint64_t sum = 0;
    for (std::size_t k = 0; k < together; ++k) sum += largest[k];
    return sum <= available;
  };
  while (count > 1 && !fits(count)) --count;
  return std::max<std::size_t>(count, 1);
}

std::uint64_t estimated_check_memory(const std::string& path, std::int32_t m) {
  const std::uint64_t machine = static_cast<std::uint64_t>(std::max(m, 0)) * 64;
  struct stat info {};
  if (is_standard_input(path) || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return kUnknownMemory + machine;
  }
  std::uint64_t text = static_cast<std::uint64_t>(info.st_size);
  char head[4] = {};
  std::ifstream file(path, std::ios::binary);
  file.read(head, sizeof head);
  if (compression_of(std::string_view(head, static_cast<std::size_t>(file.gcount()))) !=
      Compression::kNone) {
    text *= kCompressionRatio;
  }
  return kBaseMemory + machine + text * kMemoryPerTextByte;
}

std::uint64_t estimated_rows_memory(std::uint64_t processors, std::int32_t m) {
  const std::uint64_t machine = static_cast<std::uint64_t>(std::max(m, 0)) * 64;
  // A processor number in rows stands for about four bytes of a file's text.
  return kBaseMemory + machine + processors * 4 * kMemoryPerTextByte;
}

std::uint64_t available_memory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  std::string unit;
  while (meminfo >> key >> kib >> unit) {
    if (key == "MemAvailable:") return kib * 1024;
  }
  const long pages = ::sysconf(_SC_AVPHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0) {
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
  }
  return std::uint64_t{1} << 30;
}

}  // namespace tessivo
