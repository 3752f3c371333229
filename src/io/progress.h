#pragma once

#include <cstdint>

namespace tessivo {

// A progress line on standard error, for a person watching a long run: shown
// only when standard error is a terminal and the run has lasted over a second,
// so that scripts and pipes never see it. The line is cleared at the end.
class Progress {
 public:
  // `command` names the program on the line. A program that streams its
  // report to standard output passes `streams_to_stdout`: then the line is
  // not shown when standard output is a terminal too, where the two would
  // mix.
  Progress(const char* command, bool streams_to_stdout);
  ~Progress() { finish(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Tells that `lines` schedule lines have been read; cheap enough for every
  // line, since it looks at the clock only every 4096 lines.
  void lines_read(std::int64_t lines) {
    if (enabled_ && (lines & 4095) == 0) tick(lines);
  }
  // Clears the line, if it was shown.
  void finish();

 private:
  void tick(std::int64_t lines);

  const char* command_;
  bool enabled_;
  bool shown_ = false;
  std::int64_t started_ns_ = 0;
  std::int64_t shown_ns_ = 0;  // when the line was last written
};

}  // namespace tessivo
