#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace tessivo {

// Thrown when the report cannot be written (a full disk, a closed pipe).
struct WriteError {
  int error_number;
};

// The report stream: text and decimal numbers are formatted straight into one
// large buffer, which is written out in big blocks. A report made without a
// file descriptor keeps everything in memory instead (tests, fuzzing).
class Report {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 18;
  // A report kept in memory is small and short-lived (tests, fuzzing): its
  // staging buffer is smaller.
  static constexpr std::size_t kMemoryBufferSize = std::size_t{1} << 16;

  // Writes to `fd`.
  explicit Report(int fd);
  // Keeps the text in memory; see text().
  Report();
  ~Report() = default;
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  Report& operator<<(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(limit_ - cursor_)) {
      write_long(text);
    } else {
      std::memcpy(cursor_, text.data(), text.size());
      cursor_ += text.size();
    }
    return *this;
  }
  Report& operator<<(const char* text) { return *this << std::string_view(text); }
  Report& operator<<(char c) {
    if (cursor_ == limit_) flush();
    *cursor_++ = c;
    return *this;
  }

  template <std::integral Int>
    requires(!std::same_as<Int, char> && !std::same_as<Int, bool>)
  Report& operator<<(Int value) {
    if (limit_ - cursor_ < kMaxNumberLength) flush();
    cursor_ = format_decimal(cursor_, static_cast<std::int64_t>(value));
    return *this;
  }

  // Writes out everything buffered. Throws WriteError when it cannot.
  void flush();

  // Everything written so far, for a report kept in memory (after flush()).
  const std::string& text() const { return kept_; }

  static constexpr std::ptrdiff_t kMaxNumberLength = 20;
  // Writes `value` in decimal (minus sign when negative, no leading zeros) at
  // `out`, which has room for kMaxNumberLength characters; returns the end.
  static char* format_decimal(char* out, std::int64_t value);

 private:
  Report(int fd, std::size_t buffer_size);
  void write_long(std::string_view text);

  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
  char* cursor_;
  char* limit_;
  std::string kept_;
};

}  // namespace tessivo
