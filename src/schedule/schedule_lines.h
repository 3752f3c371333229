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
// tree occupancy's memory made ready on another): once `threshold` bytes of
// lines were read from a regular file (or text in memory), so that small
// files do not pay for threads; a pipe stays on one thread, since the reading
// thread could be left waiting on it after the check has ended. None of it
// changes what is read.
struct ThreadOptions {
  bool threads = true;
  std::uint64_t threshold = std::uint64_t{32} << 20;
  std::size_t block = ScheduleBatchReader::kBlockSize;  // bytes of the reading thread's blocks
  // A test switch: every thread start fails as if std::thread's constructor
  // threw std::system_error, so that the path for a process that can start
  // no thread runs on any machine.
  bool threads_unavailable = false;
  // Whether lines that leave time order are checked from a second reading
  // of the file (line_checker.h), where the file can be read again; off,
  // they go to the occupancy's trees as they come.
  bool read_again = true;
};

// The threading switch of the benchmarks and the tests, for both programs:
// TESSIVO_THREADS=1 keeps the whole run on one thread; =always uses the
// reading thread whatever the schedule's size; =unavailable takes the same
// path but fails every thread start, as a process that may start no thread
// sees it. TESSIVO_ORDER=as-read checks lines out of time order as they come
// (read_again off). None of them changes a report.
ThreadOptions thread_options_from_environment();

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
  // The same, reading a file of its own.
  ScheduleLines(std::unique_ptr<LineReader> file, std::int32_t n, const ThreadOptions& options);
  ~ScheduleLines();
  ScheduleLines(const ScheduleLines&) = delete;
  ScheduleLines& operator=(const ScheduleLines&) = delete;

  // The next line; false at the end of the file or at an empty line. Throws
  // what reading met (ReadError, std::bad_alloc). The line stays valid until
  // the next call.
  bool next(LineRef& ref) {
    if (pipeline_) return next_batched(ref);
    if (read_bytes_ >= threshold_) start_threads();
    return pipeline_ ? next_batched(ref) : next_read(ref);
  }

  // Whether again_from() can read the lines once more: a regular file or
  // text, and the switch TESSIVO_ORDER=as-read is not set.
  bool can_read_again() const { return read_again_ && file_.can_open_again(); }
  // The lines once more, from line `number` on, read from the start of the
  // file again: what a check of lines out of time order reads a second
  // time. Throws ReadError when the file cannot be opened again or changed.
  std::unique_ptr<ScheduleLines> again_from(std::int64_t number) const;
  // The threads these lines may use.
  const ThreadOptions& thread_options() const { return options_; }

  // Memory for a TreeOccupancy's node pools, touched ahead by a thread of
  // its own; ask for it only for an occupancy that takes its blocks from it.
  // Asking lets that thread start once the reading thread runs; it starts
  // with the first block taken (PageSupply::start), so an occupancy that
  // takes none, as for intervals entered in time order, costs no thread.
  // Where the schedule stays on one thread, it never starts and the blocks
  // come straight from the system.
  PageSupply* pages() {
    pages_wanted_ = true;
    if (pipeline_) pages_.start();
    return &pages_;
  }

 private:
  bool next_read(LineRef& ref) {
    const std::string_view text = file_.next_or_empty();
    if (text.empty()) return false;
    read_bytes_ += text.size() + 1;
    ref.check = parse_schedule_line(text, line_);
    ref.fields = &line_;
    ref.number = file_.line_number();
    return true;
  }
  bool next_batched(LineRef& ref);
  void start_threads();

  std::unique_ptr<LineReader> owned_;  // the file, when it is this source's own
  LineReader& file_;
  std::int32_t n_;
  ThreadOptions options_;
  bool read_again_;
  std::size_t block_;
  std::uint64_t threshold_;   // switch to the threads once this many bytes were read
  std::uint64_t read_bytes_ = 0;
  ScheduleLine line_;  // reused, so that lines cost no allocation
  bool threads_unavailable_;
  PageSupply pages_;
  bool pages_wanted_ = false;
  std::unique_ptr<ScheduleBatchPipeline> pipeline_;
  ScheduleBatch* batch_ = nullptr;
  std::size_t at_ = 0;
};

}  // namespace tessivo
