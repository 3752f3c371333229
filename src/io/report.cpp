/*
 * Gathers report text in one fixed buffer and passes it on in blocks, to a file descriptor or,
 * when that is negative, to a string in memory. The header's inline operators fill the buffer at
 * cursor_ and come here when room runs out or a number needs formatting. The destructor does not
 * flush, so flush() must be called last to keep the tail.
 */
#include "io/report.h"

#include <unistd.h>

#include <bit>
#include <cerrno>

namespace tessivo {

namespace {

// "00" "01" ... "99": two digits per step when formatting.
constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819"
    "2021222324252627282930313233343536373839"
    "4041424344454647484950515253545556575859"
    "6061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Indexed by the digit estimate, at most 64 * 1233 >> 12 = 19, the last entry.
constexpr std::uint64_t kPowersOfTen[] = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
    10000000000000000ULL,
    100000000000000000ULL,
    1000000000000000000ULL,
    10000000000000000000ULL,
};

}  // namespace

Report::Report(int fd, std::size_t buffer_size)
    : fd_(fd),
      buffer_(std::make_unique_for_overwrite<char[]>(buffer_size)),
      cursor_(buffer_.get()),
      limit_(buffer_.get() + buffer_size) {}

Report::Report(int fd) : Report(fd, kBufferSize) {}

Report::Report() : Report(-1, kMemoryBufferSize) {}

void Report::flush() {
  const char* data = buffer_.get();
  const auto size = static_cast<std::size_t>(cursor_ - data);
  // Reset before writing, so a write that throws leaves an empty buffer and a later flush() does
  // not repeat the text.
  cursor_ = buffer_.get();
  if (fd_ < 0) {
    kept_.append(data, size);
    return;
  }
  std::size_t done = 0;
  while (done < size) {
    const ssize_t wrote = ::write(fd_, data + done, size - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
    } else if (wrote < 0 && errno == EINTR) {
      continue;
    } else {
      // A write of zero bytes sets no errno, so it is reported as EIO.
      throw WriteError{wrote < 0 ? errno : EIO};
    }
  }
}

void Report::write_long(std::string_view text) {
  while (!text.empty()) {
    // Each round then has room for at least one byte, so the loop ends.
    if (cursor_ == limit_) flush();
    const std::size_t room = static_cast<std::size_t>(limit_ - cursor_);
    const std::size_t take = text.size() < room ? text.size() : room;
    std::memcpy(cursor_, text.data(), take);
    cursor_ += take;
    text.remove_prefix(take);
  }
}

char* Report::format_decimal(char* out, std::int64_t value) {
  // Work on the magnitude as unsigned, which also covers the most negative value.
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *out++ = '-';
    // Unsigned negation: for -5, ~magnitude is 4 and the result 5.
    magnitude = ~magnitude + 1;
  }
  // Count the digits (from the bit length, 1233 / 4096 being about log10 2),
  // then write them from the last, two at a time.
  const int estimate = (std::bit_width(magnitude | 1) * 1233) >> 12;
  // 999 and 1000 both have 10 bits, so estimate 3; 999 is below 1000 and gets 3 digits, 1000 gets
  // 4. The | 1 gives zero one digit.
  const int length = estimate + 1 - ((magnitude | 1) < kPowersOfTen[estimate] ? 1 : 0);
  char* const end = out + length;
  char* p = end;
  while (magnitude >= 100) {
    const auto pair = static_cast<std::size_t>(magnitude % 100) * 2;
    magnitude /= 100;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  }
  if (magnitude >= 10) {
    const auto pair = static_cast<std::size_t>(magnitude) * 2;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  } else {
    *--p = static_cast<char>('0' + magnitude);
  }
  return end;
}

}  // namespace tessivo
