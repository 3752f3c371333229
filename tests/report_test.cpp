/*
 * Streams values into a Report and compares the collected text with a literal or a separately
 * built string. The same values also go through StringOutput, which must yield identical bytes.
 * Report output is flushed before its text is read, and a failed write must surface at that flush.
 */
#include "io/report.h"

#include "io/string_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace tessivo {
namespace {

TEST(Report, FormatsNumbersAndText) {
  Report out;
  // The last number is 10 - 2^32, so cutting it to 32 bits would print 10.
  out << "a" << 0 << " " << -1 << " " << 7 << " " << 10 << " " << 99 << " " << 100 << " "
      << std::numeric_limits<std::int32_t>::max() << " " << std::numeric_limits<std::int32_t>::min()
      << " " << std::numeric_limits<std::int64_t>::min() << " " << std::int64_t{-4294967286}
      << std::string_view("\n");
  out.flush();
  EXPECT_EQ(out.text(),
            "a0 -1 7 10 99 100 2147483647 -2147483648 -9223372036854775808 -4294967286\n");
}

// A message written into a string has the report's bytes.
TEST(StringOutput, AppendsWhatTheReportWrites) {
  const auto write = [](TextOutput auto& out) {
    // The uint8_t must come out as the digits 200, not as a character.
    out << "a" << 'b' << std::string_view(" ") << 0 << " " << -1 << " " << 99 << " " << 100
        << " " << std::numeric_limits<std::int32_t>::min() << " "
        << std::numeric_limits<std::int64_t>::min() << " "
        << std::numeric_limits<std::int64_t>::max() << " " << std::uint8_t{200} << "\n";
  };
  Report report;
  write(report);
  report.flush();
  std::string text = "kept ";
  StringOutput appended(text);
  write(appended);
  EXPECT_EQ(text, "kept " + report.text());
  // The literal catches a mistake that both outputs share.
  EXPECT_EQ(report.text(),
            "ab 0 -1 99 100 -2147483648 -9223372036854775808 9223372036854775807 200\n");
}

TEST(Report, KeepsOrderAcrossManyBuffers) {
  Report out;
  std::string expected;
  // Three chunks exceed one buffer, so chunks straddle its end.
  const std::string chunk(Report::kBufferSize / 3 + 1, 'c');
  for (int k = 0; k < 10; ++k) {
    out << chunk << k;
    expected += chunk + std::to_string(k);
  }
  const std::string huge(3 * Report::kBufferSize, 'h');
  out << huge;
  expected += huge;
  for (int k = 0; k < 300000; ++k) {
    out << k << " ";
    expected += std::to_string(k) + " ";
  }
  out.flush();
  EXPECT_EQ(out.text(), expected);
}

TEST(Report, WriteFailureThrows) {
  // Linux opens /dev/full normally but fails each write with ENOSPC.
  const int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  Report out(fd);
  out << "found no problem \n";
  EXPECT_THROW(out.flush(), WriteError);
  close(fd);
}

}  // namespace
}  // namespace tessivo
