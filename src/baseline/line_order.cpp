/*
 * Turns a schedule into text lines, either one at a time as given or from memory in a chosen
 * order. HeldSchedule gathers the lines first; write() then reorders a list of indexes, so the
 * stored lines and their processors stay put and can be written again in another order.
 */
#include "baseline/line_order.h"

#include <algorithm>
#include <numeric>

namespace tessivo {

std::optional<LineOrder> parse_line_order(std::string_view word) {
  if (word == "start") return LineOrder::kStart;
  if (word == "id") return LineOrder::kId;
  if (word == "random") return LineOrder::kRandom;
  return std::nullopt;
}

void write_schedule_line(Report& out, std::int32_t id, std::int64_t start, std::int64_t finish,
                         std::span<const std::int32_t> processors) {
  out << id << ' ' << start << ' ' << finish;
  for (const std::int32_t processor : processors) out << ' ' << processor;
  out << '\n';
}

void HeldSchedule::add(std::int32_t id, std::int64_t start, std::int64_t finish,
                       std::span<const std::int32_t> processors) {
  // The offset has to be read before the processors are appended: after a first job with 3
  // processors, the second line gets offset 3.
  lines_.push_back(Line{id, start, finish, processors_.size(), processors.size()});
  processors_.insert(processors_.end(), processors.begin(), processors.end());
}

void HeldSchedule::write(Report& out, LineOrder order, std::uint64_t seed) const {
  std::vector<std::size_t> lines(lines_.size());
  std::iota(lines.begin(), lines.end(), std::size_t{0});
  if (order == LineOrder::kId) {
    std::sort(lines.begin(), lines.end(),
              [this](std::size_t a, std::size_t b) { return lines_[a].id < lines_[b].id; });
  } else if (order == LineOrder::kRandom) {
    // splitmix64: a fixed sequence for a seed on every platform, which
    // std::shuffle with a standard distribution does not promise.
    std::uint64_t state = seed;
    const auto next = [&state] {
      std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
      return z ^ (z >> 31);
    };
    // Goes down from the last line, swapping each with one at or before it: with 5 lines the first
    // draw is next() % 5, an index from 0 to 4. Fewer than two lines draw nothing.
    for (std::size_t i = lines.size(); i > 1; --i) std::swap(lines[i - 1], lines[next() % i]);
  }
  for (const std::size_t index : lines) {
    const Line& line = lines_[index];
    write_schedule_line(out, line.id, line.start, line.finish,
                        std::span<const std::int32_t>(processors_.data() + line.offset, line.count));
  }
}

}  // namespace tessivo
