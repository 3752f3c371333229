#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tessivo {

// White space as the task file's readers take it: blanks, tabs and the other
// C white-space characters (tab, newline, vertical tab, form feed and
// carriage return are the codes 9 to 13).
constexpr bool is_space(char c) {
  return c == ' ' || static_cast<unsigned char>(c - '\t') < 5;
}

// Eight bytes from `p`, the first in the lowest byte whatever the machine's
// byte order, so that a byte's position in a mask is its position in text.
inline std::uint64_t eight_bytes(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// The high bit of each of the eight bytes (as eight_bytes gives them) that is
// white space, as is_space takes it; every other bit 0. Each byte is worked
// out apart from the others: no carry crosses a byte.
constexpr std::uint64_t white_space_bytes(std::uint64_t bytes) {
  const std::uint64_t low = bytes & ~kHighBits;  // each byte's low seven bits
  const std::uint64_t ascii = ~bytes & kHighBits;  // bytes below 0x80
  // Blanks: the bytes whose low bits equal those of ' '.
  const std::uint64_t off_blank = low ^ (kOnes * ' ');
  const std::uint64_t blank = ~(off_blank + ~kHighBits) & ascii;
  // 9 to 13: at least 9 and not at least 14.
  const std::uint64_t at_least_9 = low + kOnes * (0x80 - 9);
  const std::uint64_t at_least_14 = low + kOnes * (0x80 - 14);
  const std::uint64_t control = at_least_9 & ~at_least_14 & ascii;
  return (blank | control) & kHighBits;
}

// Past the white space at `p`. Most runs are a blank or two, passed byte by
// byte; logs that pad their columns make longer runs, passed eight bytes at
// a time.
inline const char* skip_space(const char* p, const char* end) {
  for (int k = 0; k < 2; ++k, ++p) {
    if (p == end || !is_space(*p)) return p;
  }
  for (; end - p >= 8; p += 8) {
    const std::uint64_t other = ~white_space_bytes(eight_bytes(p)) & kHighBits;
    if (other != 0) return p + std::countr_zero(other) / 8;
  }
  while (p != end && is_space(*p)) ++p;
  return p;
}

// Past the word at `p`, up to white space or the end.
inline const char* skip_word(const char* p, const char* end) {
  for (; end - p >= 8; p += 8) {
    const std::uint64_t space = white_space_bytes(eight_bytes(p));
    if (space != 0) return p + std::countr_zero(space) / 8;
  }
  while (p != end && !is_space(*p)) ++p;
  return p;
}

}  // namespace tessivo
