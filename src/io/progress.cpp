#include "io/progress.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "io/line_reader.h"

namespace tessivo {

namespace {

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr std::int64_t kQuietNs = 1000000000;  // nothing is shown in the first second
constexpr std::int64_t kEveryNs = 250000000;   // then four times a second

// The bar's inner width at the most and the least (below, no bar); the
// columns kept for what follows it, so that the bar keeps its width while
// the figures change.
constexpr std::size_t kWidestBar = 30;
constexpr std::size_t kNarrowestBar = 10;
constexpr std::size_t kFiguresWidth = 45;
// The time left is told once the reading has lasted this long.
constexpr double kSecondsBeforeEstimate = 2;

std::string printed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// `value` with three significant digits and a metric prefix (k, M, G, T):
// "512 B/s", "31.2 MB/s" for the unit "B/s"; "1.50k lines/s" for " lines/s".
// Whole units have no decimals.
std::string with_prefix(double value, const char* unit) {
  static constexpr const char* kPrefixes[] = {"", "k", "M", "G", "T"};
  std::size_t prefix = 0;
  while (value >= 999.5 && prefix + 1 < std::size(kPrefixes)) {
    value /= 1000;
    ++prefix;
  }
  const char* format = prefix == 0 || value >= 99.95 ? "%.0f" : value >= 9.995 ? "%.1f" : "%.2f";
  const bool spaced = unit[0] != ' ';  // "312 MB/s", but "28.7k lines/s"
  return printed(format, value) + (spaced ? " " : "") + kPrefixes[prefix] + unit;
}

// "~40 s left", "~12 min left", "~2 h 05 min left".
std::string time_left(double seconds) {
  if (seconds < 59.5) return printed("~%.0f s left", std::max(1.0, std::round(seconds)));
  if (seconds < 3570) return printed("~%.0f min left", std::round(seconds / 60));
  double hours = std::floor(seconds / 3600);
  double minutes = std::round((seconds - hours * 3600) / 60);
  if (minutes >= 60) {
    hours += 1;
    minutes = 0;
  }
  return printed("~%.0f h ", hours) + printed("%02.0f min left", minutes);
}

std::string right_aligned(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace

std::string progress_line(std::string_view command, const ProgressState& state, std::size_t width) {
  std::string line(command);
  const std::string lines = std::to_string(state.lines) + " lines";
  if (!state.total_bytes) {
    line += "  " + lines;
    if (state.seconds > 0) {
      line += "  " + with_prefix(static_cast<double>(state.lines) / state.seconds, " lines/s");
    }
    line += "  " + printed("%.0f s", state.seconds);
  } else {
    const std::uint64_t total = *state.total_bytes;
    const double fraction =
        total == 0 ? 1 : std::min(1.0, static_cast<double>(state.bytes_read) / static_cast<double>(total));
    const int percent =
        total == 0 || state.bytes_read >= total
            ? 100
            : static_cast<int>(state.bytes_read * 100 / total);  // rounded down: 100 once all is read
    std::string figures = right_aligned(std::to_string(percent) + "%", 4);
    const double rate = state.seconds > 0 ? static_cast<double>(state.bytes_read) / state.seconds : 0;
    figures += "  " + right_aligned(state.seconds > 0 ? with_prefix(rate, "B/s") : "", 9);
    figures += "  " + lines;
    if (state.seconds >= kSecondsBeforeEstimate && state.bytes_read > 0 && state.bytes_read < total) {
      figures += "  " + time_left(static_cast<double>(total - state.bytes_read) / rate);
    }
    // The bar takes the columns left, between its narrowest and widest.
    const std::size_t taken = line.size() + 3 + std::max(kFiguresWidth, figures.size() + 1);
    const std::size_t inner = width > taken ? std::min(width - taken, kWidestBar) : 0;
    if (inner >= kNarrowestBar) {
      const auto filled = static_cast<std::size_t>(fraction * static_cast<double>(inner));
      std::string bar(filled, '#');
      if (filled < inner) bar += fraction > 0 ? '>' : ' ';
      bar.resize(inner, ' ');
      line += " [" + bar + "] " + figures;
    } else {
      line += "  " + figures;
    }
  }
  if (line.size() > width) line.resize(width);
  return line;
}

Progress::Progress(const char* command, bool streams_to_stdout)
    : command_(command),
      enabled_(::isatty(STDERR_FILENO) == 1 &&
               !(streams_to_stdout && ::isatty(STDOUT_FILENO) == 1)) {
  if (enabled_) started_ns_ = now_ns();
}

Progress::~Progress() {
  finish();
  for (const int fd : files_) ::close(fd);
}

void Progress::watch(const LineReader& file) {
  if (!enabled_ || !total_bytes_) return;
  const int fd = file.descriptor();
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    total_bytes_.reset();  // a pipe, or text in memory: no size to measure against
    return;
  }
  // The duplicate shares the file's offset, which its reads advance.
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) {
    total_bytes_.reset();
    return;
  }
  files_.push_back(copy);
  *total_bytes_ += static_cast<std::uint64_t>(info.st_size);
}

void Progress::tick(std::int64_t lines) {
  const std::int64_t now = now_ns();
  if (lines == 0) {
    std::int64_t unset = 0;
    reading_ns_.compare_exchange_strong(unset, now);  // the first schedule's start
  } else {
    lines_.fetch_add(4096, std::memory_order_relaxed);
  }
  if (now - started_ns_ < kQuietNs) return;
  const std::int64_t last = shown_ns_.load(std::memory_order_relaxed);
  if (last != 0 && now - last < kEveryNs) return;
  const std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return;  // another schedule's thread is writing it
  shown_ns_.store(now, std::memory_order_relaxed);

  ProgressState state;
  if (!files_.empty()) state.total_bytes = total_bytes_;
  for (const int fd : files_) {
    const off_t offset = ::lseek(fd, 0, SEEK_CUR);
    if (offset < 0) {
      state.total_bytes.reset();
      break;
    }
    state.bytes_read += static_cast<std::uint64_t>(offset);
  }
  state.lines = lines_.load(std::memory_order_relaxed);
  const std::int64_t reading = reading_ns_.load();
  state.seconds = reading == 0 ? 0 : static_cast<double>(now - reading) / 1e9;
  // Within the terminal's width (at most 80 columns), its last column left
  // free so that no terminal wraps the line.
  std::size_t width = 80;
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    width = std::min<std::size_t>(width, size.ws_col);
  }
  const std::string line = progress_line(command_, state, width - 1);
  // Back to the start of the line, the line, and the rest of the old one cleared.
  std::fprintf(stderr, "\r%s\033[K", line.c_str());
  std::fflush(stderr);
  shown_ = true;
}

void Progress::finish() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);  // back to the start of the line, and clear it
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace tessivo
