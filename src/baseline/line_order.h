#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "io/report.h"

namespace tessivo {

// The order in which a baseline schedule's lines are written. Users get
// them in start order; the tests and benchmarks ask for the others, which
// are the checker's hard cases.
enum class LineOrder : std::uint8_t {
  kStart,   // as the jobs start, written as they are made
  kId,      // increasing job id
  kRandom,  // shuffled with a seed
};
std::optional<LineOrder> parse_line_order(std::string_view word);

// Writes one schedule line: "id start finish p p p\n".
void write_schedule_line(Report& out, std::int32_t id, std::int64_t start, std::int64_t finish,
                         std::span<const std::int32_t> processors);

// A schedule kept in memory to be written in another order than the one it
// was made in, its processor lists back to back.
class HeldSchedule {
 public:
  void add(std::int32_t id, std::int64_t start, std::int64_t finish,
           std::span<const std::int32_t> processors);
  // Writes every line in `order`; kStart is the order they were added in.
  void write(Report& out, LineOrder order, std::uint64_t seed) const;

 private:
  struct Line {
    std::int32_t id;
    std::int64_t start;
    std::int64_t finish;
    std::size_t offset;
    std::size_t count;
  };
  std::vector<Line> lines_;
  std::vector<std::int32_t> processors_;
};

}  // namespace tessivo
