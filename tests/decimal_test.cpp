/*
 * Checks the decimal parser against a table of texts, and the eight-byte white-space scans against
 * is_space applied to one byte at a time. The table runs through one loop, which compares the
 * status, the value and how far the parse went. The scan test first takes the mask of single
 * words, then runs skip_space and skip_word from every start in one text and compares them with
 * plain loops.
 */
#include "io/decimal.h"

#include <string>
#include <string_view>

#include "io/text.h"

#include <gtest/gtest.h>

namespace tessivo {
namespace {

struct DecimalCase {
  std::string_view text;
  DecimalStatus status;
  std::int32_t value;
  // The count runs on through the digits when the number is out of range, so 26 nines before an x
  // give 26. Without a number it is 0, even after a sign, as for "-".
  std::size_t consumed;  // characters up to `end`
};

TEST(ParseDecimal, Table) {
  const DecimalCase cases[] = {
      {"0", DecimalStatus::kOk, 0, 1},
      {"-0", DecimalStatus::kOk, 0, 2},
      {"+17", DecimalStatus::kOk, 17, 3},
      {"007", DecimalStatus::kOk, 7, 3},
      {"12abc", DecimalStatus::kOk, 12, 2},
      {"3.5", DecimalStatus::kOk, 3, 1},
      {"2147483647", DecimalStatus::kOk, 2147483647, 10},
      {"-2147483648", DecimalStatus::kOk, -2147483647 - 1, 11},
      {"00000000000000000000042", DecimalStatus::kOk, 42, 23},
      {"2147483648", DecimalStatus::kOutOfRange, 0, 10},
      {"-2147483649", DecimalStatus::kOutOfRange, 0, 11},
      {"4294967296", DecimalStatus::kOutOfRange, 0, 10},  // would wrap to 0 in 32 bits
      {"99999999999999999999999999x", DecimalStatus::kOutOfRange, 0, 26},
      {"", DecimalStatus::kNone, 0, 0},
      {"-", DecimalStatus::kNone, 0, 0},
      {"+x", DecimalStatus::kNone, 0, 0},
      {"--5", DecimalStatus::kNone, 0, 0},
      {" 5", DecimalStatus::kNone, 0, 0},
      {"x5", DecimalStatus::kNone, 0, 0},
  };
  for (const DecimalCase& c : cases) {
    const Decimal d = parse_decimal(c.text.data(), c.text.data() + c.text.size());
    EXPECT_EQ(d.status, c.status) << c.text;
    // Rows with another status give 0 as their value, and it is not compared.
    if (c.status == DecimalStatus::kOk) {
      EXPECT_EQ(d.value, c.value) << c.text;
    }
    EXPECT_EQ(static_cast<std::size_t>(d.end - c.text.data()), c.consumed) << c.text;
  }
}

// The word-at-a-time white-space scans against is_space, byte by byte: every
// byte value at every place of a word of eight, and runs that cross words.
TEST(WhiteSpace, ScansAgreeWithIsSpace) {
  for (int place = 0; place < 8; ++place) {
    for (int value = 0; value < 256; ++value) {
      for (const char fill : {' ', 'x', '\0', '\t', '\xff'}) {
        std::string bytes(8, fill);
        bytes[place] = static_cast<char>(value);
        const std::uint64_t mask = white_space_bytes(eight_bytes(bytes.data()));
        for (int k = 0; k < 8; ++k) {
          // The flag of byte k is the top bit of that byte's place in the word, so byte 2 is read
          // from bit 23.
          EXPECT_EQ((mask >> (8 * k + 7)) & 1, is_space(bytes[k]) ? 1u : 0u)
              << "byte " << value << " at " << place << ", looking at " << k;
        }
        EXPECT_EQ(mask & ~kHighBits, 0u);
      }
    }
  }
  const std::string text = "12 \t\v\f\r           x\x01y\xa0z                   \t tail  \x85 ";
  // The last start is the end of the text itself, an empty range, from which neither scan may
  // move.
  for (std::size_t from = 0; from <= text.size(); ++from) {
    const char* const begin = text.data() + from;
    const char* const end = text.data() + text.size();
    const char* space_end = begin;
    while (space_end != end && is_space(*space_end)) ++space_end;
    const char* word_end = begin;
    while (word_end != end && !is_space(*word_end)) ++word_end;
    EXPECT_EQ(skip_space(begin, end) - begin, space_end - begin) << "from " << from;
    EXPECT_EQ(skip_word(begin, end) - begin, word_end - begin) << "from " << from;
  }
}

}  // namespace
}  // namespace tessivo
