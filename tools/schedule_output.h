#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/report.h"

namespace tessivo::tools {

// Thrown when an output file cannot be created or written.
struct OutputError {
  std::string path;
  int error_number;
};

// A file written through the checker's own report stream: one large buffer,
// numbers formatted straight into it.
class OutputFile {
 public:
  // Creates (or truncates) `path`. Throws OutputError.
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Each throws OutputError when the file cannot be written.
  void text(std::string_view text);
  void number(std::int64_t value);
  // A schedule line: "id start finish p p p\n".
  void schedule_line(std::int32_t id, std::int64_t start, std::int64_t finish,
                     std::span<const std::int32_t> processors);

  // Writes out what is buffered and closes the file. Throws OutputError.
  void close();
  // Bytes in the file, once it is closed.
  std::int64_t bytes_written() const { return written_; }

 private:
  template <class Write>
  void guarded(Write write);

  std::string path_;
  int fd_ = -1;
  std::unique_ptr<Report> out_;
  std::int64_t written_ = 0;
};

// The order in which schedule lines are written.
enum class LineOrder {
  kTime,    // increasing start time, ties in order of submission
  kId,      // increasing task id
  kRandom,  // shuffled with the seed
};
std::optional<LineOrder> parse_line_order(std::string_view word);

// A schedule kept in memory, for writing its lines in another order than the
// one they were made in. Processor lists are stored back to back.
class ScheduleStore {
 public:
  void reserve(std::size_t lines, std::size_t assignments);
  void add(std::int32_t id, std::int32_t start, std::int32_t finish,
           std::span<const std::int32_t> processors);

  std::size_t size() const { return lines_.size(); }
  std::int32_t start(std::size_t line) const { return lines_[line].start; }

  // Writes every line in `order`. Lines were added in order of submission,
  // which breaks ties in start time.
  void write(OutputFile& out, LineOrder order, std::uint64_t seed) const;

 private:
  struct Line {
    std::int32_t id;
    std::int32_t start;
    std::int32_t finish;
    std::int32_t count;
    std::size_t offset;
  };
  std::vector<Line> lines_;
  std::vector<std::int32_t> processors_;
};

// Times in a schedule stay below this value, so every time and every
// finish = start + processing time fits a 32-bit signed integer.
inline constexpr std::int64_t kTimeLimit = 2147483647;

}  // namespace tessivo::tools
