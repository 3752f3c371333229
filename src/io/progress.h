#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivo {

class LineReader;

// What a progress line tells: the schedule bytes read from the files (as
// stored: a compressed file's compressed bytes) out of their size, none when
// the size is unknown (a pipe); the schedule lines read; the seconds since
// the schedule's reading began.
struct ProgressState {
  std::uint64_t bytes_read = 0;
  std::optional<std::uint64_t> total_bytes;
  std::int64_t lines = 0;
  double seconds = 0;
};

// The progress line of `command` for `state`, at most `width` columns, without
// a line end:
//   tessivo-report [#########>         ]  47%   312 MB/s  86016 lines  ~3 s left
// With a known size: a bar and the percentage read (rounded down, so 100%
// only once every byte was read), the rate in bytes per second, the lines,
// and the time left from the average rate, once the reading has lasted two
// seconds and until every byte was read. Without one:
//   tessivo  86016 lines  28.7k lines/s  3 s
// A narrow width drops the bar first, then cuts the line.
std::string progress_line(std::string_view command, const ProgressState& state, std::size_t width);

// A progress bar on standard error, for a person watching a long run: shown
// only when standard error is a terminal and the run has lasted over a second,
// so that scripts and pipes never see it. The line is cleared at the end.
class Progress {
 public:
  // `command` names the program on the line. A program that streams its
  // report to standard output passes `streams_to_stdout`: then the line is
  // not shown when standard output is a terminal too, where the two would
  // mix.
  Progress(const char* command, bool streams_to_stdout);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Counts the bytes of the schedule `file` reads (open, not read yet) in the
  // bar: read so far against its size on disk. A file whose size is unknown
  // (a pipe) leaves the bar out. Call it for every schedule before the lines
  // of any are read; several schedules make one bar of their bytes summed.
  void watch(const LineReader& file);

  // Tells that `lines` lines of a schedule have been read; cheap enough for
  // every line, since it looks at the clock only every 4096 lines. Several
  // schedules may be read at once, each on its own thread: the line shows
  // the lines of all of them (counted by 4096).
  void lines_read(std::int64_t lines) {
    if (enabled_ && (lines & 4095) == 0) tick(lines);
  }
  // Clears the line, if it was shown.
  void finish();

 private:
  void tick(std::int64_t lines);

  const char* command_;
  bool enabled_;
  std::int64_t started_ns_ = 0;
  // Duplicates of the watched files' descriptors: they share the files'
  // offsets, so the bytes read so far are read from them, and nothing on
  // the reading side counts.
  std::vector<int> files_;
  std::optional<std::uint64_t> total_bytes_ = 0;  // none once a file's size is unknown
  std::atomic<std::int64_t> lines_{0};
  std::atomic<std::int64_t> reading_ns_{0};  // when the first schedule line was asked for
  std::atomic<std::int64_t> shown_ns_{0};    // when the line was last written
  std::mutex mutex_;                          // around writing or clearing the line
  bool shown_ = false;
};

}  // namespace tessivo
