#include "io/progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace tessivo {

namespace {

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr std::int64_t kQuietNs = 1000000000;  // nothing is shown in the first second
constexpr std::int64_t kEveryNs = 250000000;   // then four times a second

}  // namespace

Progress::Progress(const char* command, bool streams_to_stdout)
    : command_(command),
      enabled_(::isatty(STDERR_FILENO) == 1 &&
               !(streams_to_stdout && ::isatty(STDOUT_FILENO) == 1)) {
  if (enabled_) started_ns_ = now_ns();
}

void Progress::tick(std::int64_t lines) {
  const std::int64_t now = now_ns();
  if (now - started_ns_ < kQuietNs || (shown_ && now - shown_ns_ < kEveryNs)) return;
  std::fprintf(stderr, "\r%s: %lld schedule lines read, %.0f s", command_,
               static_cast<long long>(lines), static_cast<double>(now - started_ns_) / 1e9);
  std::fflush(stderr);
  shown_ = true;
  shown_ns_ = now;
}

void Progress::finish() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);  // back to the start of the line, and clear it
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace tessivo
