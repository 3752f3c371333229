/*
 * Checks how LineReader cuts its input into lines, whether that comes from a file or from memory,
 * plain or compressed. Most tests drain the reader through all_lines and compare the result with a
 * list of expected strings. The suffix test at the end works on names alone and opens nothing.
 */
#include "io/line_reader.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "compress.h"

namespace tessivo {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> all_lines(LineReader& reader) {
  // Each view is copied into a string before the next call, so the list does not depend on how
  // long a view stays valid.
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.next(line)) lines.emplace_back(line);
  return lines;
}

class LineReaderFile : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time off each other's path.
    path_ = fs::temp_directory_path() / ("tessivo_lines_" + std::to_string(getpid()));
  }
  // Removes a file or a directory, and does nothing where a test left neither.
  void TearDown() override { fs::remove_all(path_); }
  // The temporary stream closes at the end of the statement, so the bytes are written before a
  // reader opens the path. Binary mode keeps the line ends as given.
  void write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  fs::path path_;
};

TEST(LineReaderText, LineEnds) {
  LineReader reader;
  // A carriage return is dropped only right before a line feed, so "c\rd" stays whole.
  reader.open_text("a\r\nb\n\nc\rd\n\r\nlast");
  EXPECT_EQ(all_lines(reader), (std::vector<std::string>{"a", "b", "", "c\rd", "", "last"}));
  EXPECT_EQ(reader.line_number(), 6);
  // Starts non-empty to show that a failed next() clears the line.
  std::string_view line = "x";
  EXPECT_FALSE(reader.next(line));  // the end of the file stays the end
  EXPECT_TRUE(line.empty());
  EXPECT_FALSE(reader.next(line));
}

TEST(LineReaderText, FinalLineFeedAddsNoLineAndLoneCarriageReturnStays) {
  LineReader reader;
  reader.open_text("x\n");
  EXPECT_EQ(all_lines(reader), std::vector<std::string>{"x"});
  // Opening again replaces the earlier text, so one reader serves all three inputs.
  reader.open_text("x\r");
  EXPECT_EQ(all_lines(reader), std::vector<std::string>{"x\r"});
  reader.open_text("");
  EXPECT_TRUE(all_lines(reader).empty());
}

TEST_F(LineReaderFile, LinesAcrossBlocksAndLongerThanTheBuffer) {
  // Lines that straddle block boundaries, and one of several blocks; the same
  // lines from the file plain, gzipped and zstd-compressed, and from memory.
  const std::string long_line(3 * LineReader::kBlockSize + 7, 'x');
  std::string text;
  std::vector<std::string> expected;
  for (int k = 0; k < 100000; ++k) {
    expected.push_back(std::to_string(k) + " 0 10 1 2 3");
    // Both line ends alternate, yet the expected lines are the same.
    text += expected.back() + (k % 2 == 0 ? "\n" : "\r\n");
  }
  expected.push_back(long_line);
  text += long_line + "\r\n";
  expected.push_back("tail");
  text += "tail";
  std::vector<std::string> stored = {text, testing_support::gzip(text)};
  if (testing_support::kHaveZstd) stored.push_back(testing_support::zstd(text));
  for (const std::string& bytes : stored) {
    write(bytes);
    LineReader reader;
    ASSERT_TRUE(reader.open(path_.string()));
    EXPECT_EQ(all_lines(reader), expected);
    EXPECT_EQ(reader.line_number(), static_cast<std::int64_t>(expected.size()));
    // Compressed bytes are recognised in memory too, with no file name to go by.
    reader.open_text(bytes);
    EXPECT_EQ(all_lines(reader), expected);
  }
}

TEST_F(LineReaderFile, ThatCannotBeRead) {
  LineReader reader;
  EXPECT_FALSE(reader.open(path_.string()));  // does not exist
  fs::create_directory(path_);
  EXPECT_FALSE(reader.open(path_.string()));  // a directory
  EXPECT_TRUE(reader.open("/dev/null"));
  EXPECT_TRUE(all_lines(reader).empty());
}

// Only the outermost suffix goes, case matters, and a name that is nothing but a suffix stays.
TEST(CompressionSuffix, OneSuffixComesOffANameLongerThanIt) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"t.swf.gz", "t.swf"}, {"s.zst", "s"},     {"s.zstd", "s"},   {"a.gz.zst", "a.gz"},
      {".gz", ".gz"},        {"zst", "zst"},     {"x.GZ", "x.GZ"},  {"plain.swf", "plain.swf"},
      {"", ""},
  };
  for (const auto& [name, stripped] : cases) {
    EXPECT_EQ(without_compression_suffix(name), stripped) << name;
  }
}

}  // namespace
}  // namespace tessivo
