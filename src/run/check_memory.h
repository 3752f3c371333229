#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tessivo {

// How many schedules a run checks at once: one per core at the most, and no
// more than the memory available holds by the estimates of the largest of
// them; at least one. `estimates` holds each schedule's estimate in bytes.
std::size_t concurrent_checks(std::span<const std::uint64_t> estimates, std::size_t cores,
                              std::uint64_t available);

// The memory a check of the schedule in `path` is expected to take at its
// peak, in bytes, from the file's size and whether it is compressed.
std::uint64_t estimated_check_memory(const std::string& path, std::int32_t m);

// The same for a schedule given as values, with `processors` processor
// numbers in all.
std::uint64_t estimated_rows_memory(std::uint64_t processors, std::int32_t m);

// The memory the system can give without swapping, in bytes.
std::uint64_t available_memory();

}  // namespace tessivo
