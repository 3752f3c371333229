/*
 * Passes a command name, a ProgressState and a width to progress_line and compares the whole line,
 * so spacing and rounding are checked along with the figures. Time and width are plain values in
 * each row, so the rows depend neither on a clock nor on a terminal.
 */
#include "io/progress.h"

#include <gtest/gtest.h>

#include <string>

namespace tessivo {
namespace {

// Decimal, as the rates are: 470000000 bytes in 3 s is 156.7 million a second, shown as 157 MB/s,
// and the 530000000 bytes left take 3.4 s, shown as ~3 s.
constexpr std::uint64_t kGigabyte = 1000000000;

// The progress line for a table of states, by the bytes read against the
// size (none for a pipe), the lines, the seconds of reading and the width.
TEST(ProgressLine, Table) {
  const struct {
    const char* name;
    const char* command;
    ProgressState state;
    // The most characters the line may take. The same state loses its bar at 60, and at 30 what
    // remains is cut in the middle of "MB/s".
    std::size_t width;
    // Filled cells round down: 47% of 17 cells is 7.99, drawn as 7 and then the '>'. With 0 bytes
    // read there is no '>', but 2048 bytes of a gigabyte already draw one at 0%.
    std::string line;
  } cases[] = {
      {"unknown size: lines, their rate and the time spent", "tessivo",
       {0, std::nullopt, 86016, 3.0}, 79, "tessivo  86016 lines  28.7k lines/s  3 s"},
      {"unknown size, nothing measured yet", "tessivo", {0, std::nullopt, 0, 0}, 79,
       "tessivo  0 lines  0 s"},
      {"unknown size, slow", "tessivo-report", {0, std::nullopt, 4096, 800}, 79,
       "tessivo-report  4096 lines  5 lines/s  800 s"},
      {"0%: an empty bar", "tessivo", {0, kGigabyte, 0, 1.2}, 79,
       "tessivo [                        ]   0%      0 B/s  0 lines"},
      {"mid-way, too early for the time left", "tessivo-report",
       {470000000, kGigabyte, 86016, 1.5}, 79,
       "tessivo-report [#######>         ]  47%   313 MB/s  86016 lines"},
      {"mid-way, with the time left", "tessivo-report", {470000000, kGigabyte, 86016, 3}, 79,
       "tessivo-report [#######>         ]  47%   157 MB/s  86016 lines  ~3 s left"},
      {"99.9% reads 99%", "tessivo", {999999999, kGigabyte, 1 << 20, 10}, 79,
       "tessivo [#######################>]  99%   100 MB/s  1048576 lines  ~1 s left"},
      {"100%: a full bar, no time left", "tessivo", {kGigabyte, kGigabyte, 1 << 20, 10}, 79,
       "tessivo [########################] 100%   100 MB/s  1048576 lines"},
      {"a file that grew reads 100%", "tessivo", {2 * kGigabyte, kGigabyte, 4096, 10}, 79,
       "tessivo [########################] 100%   200 MB/s  4096 lines"},
      {"an empty file reads 100%", "tessivo", {0, 0, 0, 2}, 79,
       "tessivo [########################] 100%      0 B/s  0 lines"},
      {"very slow: hours left, the bar narrower for the figures", "tessivo-report",
       {2048, kGigabyte, 4096, 20}, 79,
       "tessivo-report [>            ]   0%    102 B/s  4096 lines  ~2712 h 40 min left"},
      {"minutes left", "tessivo", {100000000, kGigabyte, 4096, 60}, 79,
       "tessivo [##>                     ]  10%  1.67 MB/s  4096 lines  ~9 min left"},
      {"very fast", "tessivo", {25 * kGigabyte, 50 * kGigabyte, 123456789, 2.5}, 79,
       "tessivo [############>           ]  50%  10.0 GB/s  123456789 lines  ~3 s left"},
      {"a narrow terminal drops the bar", "tessivo-report", {470000000, kGigabyte, 86016, 3}, 60,
       "tessivo-report   47%   157 MB/s  86016 lines  ~3 s left"},
      {"then cuts the line", "tessivo-report", {470000000, kGigabyte, 86016, 3}, 30,
       "tessivo-report   47%   157 MB/"},
      {"a wide terminal: the bar at its widest", "tessivo", {kGigabyte / 2, kGigabyte, 4096, 1}, 200,
       "tessivo [###############>              ]  50%   500 MB/s  4096 lines"},
  };
  for (const auto& c : cases) {
    const std::string line = progress_line(c.command, c.state, c.width);
    EXPECT_EQ(line, c.line) << c.name;
    // Catches a row whose expected text is itself too long, which the comparison above would let
    // through.
    EXPECT_LE(line.size(), c.width) << c.name;
  }
}

}  // namespace
}  // namespace tessivo
