/*
 * Writes schedules as text through a buffer in memory, and stores a schedule's lines so that they
 * can be written in a chosen order. The store passes its lines one by one to the output file,
 * which formats them at a cursor in the buffer and hands the bytes to write(2) on a flush. Numbers
 * are formatted without a check of the room left, so the callers ask for it beforehand. The
 * destructor closes the descriptor without flushing: close() has to be called after the last
 * output for the remaining bytes to be written and a failure to be thrown.
 */
#include "schedule_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>

#include "bench_random.h"

namespace tessivo::bench {

namespace {

// Writes `value` in decimal at `out`; returns the end.
char* format_decimal(char* out, std::int64_t value) {
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *out++ = '-';
    // Negates in unsigned arithmetic, where the smallest int64 has a magnitude too: -7 is held as
    // 2^64 - 7, whose complement is 6, plus 1 is 7.
    magnitude = ~magnitude + 1;
  }
  // Twenty digits hold any 64-bit unsigned value. They are filled from the back, as division
  // yields the lowest digit first, and the loop runs at least once so that 0 gives "0".
  char digits[20];
  char* p = digits + sizeof digits;
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  const auto length = static_cast<std::size_t>(digits + sizeof digits - p);
  std::memcpy(out, p, length);
  return out + length;
}

// Processors whose " <number>" fits 8 bytes get a ready-made name.
constexpr std::int32_t kMaxNamed = 10'000'000;

}  // namespace

OutputFile::OutputFile(std::string path, std::int32_t processor_names)
    : path_(std::move(path)),
      buffer_(std::make_unique<char[]>(kBufferSize)),
      cursor_(buffer_.get()),
      limit_(buffer_.get() + kBufferSize) {
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) throw OutputError{path_, errno};
  // A negative count gives no names; processors past the limit are formatted when they are
  // written.
  named_ = std::clamp(processor_names, 0, kMaxNamed);
  names_ = std::make_unique<char[]>(static_cast<std::size_t>(named_) * 8);
  name_length_ = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(named_));
  for (std::int32_t p = 0; p < named_; ++p) {
    char* name = names_.get() + static_cast<std::size_t>(p) * 8;
    std::memset(name, ' ', 8);
    // The length includes the leading blank: processor 42 is stored as " 42" with length 3, and
    // blanks fill the rest of its 8 bytes.
    name_length_[p] = static_cast<std::uint8_t>(format_decimal(name + 1, p) - name);
  }
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Copies in pieces as room allows, so the text may be longer than the whole buffer.
void OutputFile::text(std::string_view text) {
  while (!text.empty()) {
    if (cursor_ == limit_) flush();
    const std::size_t take = std::min(text.size(), static_cast<std::size_t>(limit_ - cursor_));
    std::memcpy(cursor_, text.data(), take);
    cursor_ += take;
    text.remove_prefix(take);
  }
}

void OutputFile::number(std::int64_t value) {
  ensure(kSlack);
  cursor_ = format_decimal(cursor_, value);
}

void OutputFile::processors(std::span<const std::int32_t> processors) {
  const char* const names = names_.get();
  for (const std::int32_t p : processors) {
    ensure(kSlack);
    if (p >= 0 && p < named_) {
      // Copies a fixed 8 bytes, whatever the length of the name, and advances by the real length;
      // the next output overwrites the surplus. The room asked for must therefore cover all 8.
      std::memcpy(cursor_, names + static_cast<std::size_t>(p) * 8, 8);
      cursor_ += name_length_[p];
    } else {
      *cursor_++ = ' ';
      cursor_ = format_decimal(cursor_, p);
    }
  }
}

void OutputFile::schedule_line(std::int32_t id, std::int64_t start, std::int64_t finish,
                               std::span<const std::int32_t> processors) {
  // Covers the three numbers and the blanks between them at once. The processors and the line end
  // ask for their own room, as the list can be of any length.
  ensure(3 * kSlack);
  cursor_ = format_decimal(cursor_, id);
  *cursor_++ = ' ';
  cursor_ = format_decimal(cursor_, start);
  *cursor_++ = ' ';
  cursor_ = format_decimal(cursor_, finish);
  this->processors(processors);
  ensure(1);
  *cursor_++ = '\n';
}

void OutputFile::flush() {
  const char* data = buffer_.get();
  const auto size = static_cast<std::size_t>(cursor_ - data);
  std::size_t done = 0;
  // write(2) may take just part of the bytes, so the loop goes on from where it stopped, and
  // repeats a call that a signal interrupted.
  while (done < size) {
    const ssize_t wrote = ::write(fd_, data + done, size - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
    } else if (wrote < 0 && errno == EINTR) {
      continue;
    } else {
      // A write of 0 bytes sets no errno, so it is told as EIO instead of a stale value.
      throw OutputError{path_, wrote < 0 ? errno : EIO};
    }
  }
  written_ += static_cast<std::int64_t>(size);
  cursor_ = buffer_.get();
}

void OutputFile::close() {
  flush();
  const int fd = fd_;
  // Cleared before the call, so that the destructor does not close the same number again when this
  // throws.
  fd_ = -1;
  if (::close(fd) != 0) throw OutputError{path_, errno};
}

std::optional<LineOrder> parse_line_order(std::string_view word) {
  if (word == "time") return LineOrder::kTime;
  if (word == "id") return LineOrder::kId;
  if (word == "random") return LineOrder::kRandom;
  return std::nullopt;
}

void ScheduleStore::reserve(std::size_t lines, std::size_t assignments) {
  lines_.reserve(lines);
  processors_.reserve(assignments);
}

void ScheduleStore::add(std::int32_t id, std::int32_t start, std::int32_t finish,
                        std::span<const std::int32_t> processors) {
  // The offset is the size before this line's processors are appended, so the two steps must keep
  // this order: after a line of 3 processors, the next has offset 3.
  lines_.push_back(Line{id, start, finish, static_cast<std::int32_t>(processors.size()),
                        processors_.size()});
  processors_.insert(processors_.end(), processors.begin(), processors.end());
}

void ScheduleStore::write(OutputFile& out, LineOrder order, std::uint64_t seed) const {
  // Orders indices and leaves the stored lines in place, so one store can be written several times
  // in different orders.
  std::vector<std::uint32_t> lines(lines_.size());
  std::iota(lines.begin(), lines.end(), 0u);
  switch (order) {
    case LineOrder::kTime:
      // Stable, so lines with the same start keep the order in which they were added.
      std::stable_sort(lines.begin(), lines.end(), [this](std::uint32_t a, std::uint32_t b) {
        return lines_[a].start < lines_[b].start;
      });
      break;
    case LineOrder::kId:
      std::sort(lines.begin(), lines.end(),
                [this](std::uint32_t a, std::uint32_t b) { return lines_[a].id < lines_[b].id; });
      break;
    case LineOrder::kRandom: {
      Random random(seed ^ 0x5eed0f11e5ULL);  // apart from the draws that made the trace
      // Shuffles from the back: each step settles slot i - 1 with a drawn line, and the first slot
      // keeps what is left.
      for (std::size_t i = lines.size(); i > 1; --i) {
        std::swap(lines[i - 1], lines[random.below(i)]);
      }
      break;
    }
  }
  for (const std::uint32_t index : lines) {
    const Line& line = lines_[index];
    out.schedule_line(line.id, line.start, line.finish,
                      std::span<const std::int32_t>(processors_.data() + line.offset,
                                                    static_cast<std::size_t>(line.count)));
  }
}

}  // namespace tessivo::bench
