#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "io/line_reader.h"
#include "memory/page_supply.h"
#include "schedule/schedule_batches.h"
#include "schedule/schedule_line.h"

namespace tessivo {

// When the schedule is read and parsed on a thread of its own (and the
// occupancy's memory made ready on another): for a regular file of at least
// `threshold` bytes on disk, or text in memory as large, so that small files
// do not pay for threads. None of it changes what is read.
struct ThreadOptions {
  bool threads = true;
  std::uint64_t threshold = std::uint64_t{16} << 20;
  std::size_t block = ScheduleBatchReader::kBlockSize;  // bytes of the reading thread's blocks
};

// A schedule line, read and parsed.
struct LineRef {
  FieldCheck check;
  const ScheduleLine* fields = nullptr;
  std::int64_t number = 0;  // in the file, from 1
};

// The lines of the schedule file, parsed: here, one at a time, or ahead by
// a reading thread. Either way the same lines, and a read failure comes
// after the lines before it.
class ScheduleLines {
 public:
  // `n` is the most lines that will be asked for.
  ScheduleLines(LineReader& file, std::int32_t n, const ThreadOptions& options);
  ~ScheduleLines();
  ScheduleLines(const ScheduleLines&) = delete;
  ScheduleLines& operator=(const ScheduleLines&) = delete;

  // The next line; false at the end of the file or at an empty line. Throws
  // what reading met (ReadError, std::bad_alloc).
  bool next(LineRef& ref) { return pipeline_ ? next_batched(ref) : next_read(ref); }

  // Memory made ready ahead for the occupancy, when threads are used.
  PageSupply* pages() { return pages_.get(); }

 private:
  bool next_read(LineRef& ref);
  bool next_batched(LineRef& ref);

  LineReader& file_;
  ScheduleLine line_;  // reused, so that lines cost no allocation
  std::unique_ptr<PageSupply> pages_;
  std::unique_ptr<ScheduleBatchPipeline> pipeline_;
  ScheduleBatch* batch_ = nullptr;
  std::size_t at_ = 0;
};

}  // namespace tessivo
