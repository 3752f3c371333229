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

// The lines of the file at `path` and whether reading ended in ReadError,
// with gzip inflated through zlib or not (ISA-L, where it is built in).
std::pair<std::vector<std::string>, bool> gzip_lines(const fs::path& path, bool through_zlib) {
  if (through_zlib) {
    setenv("TESSIVO_GZIP", "zlib", 1);
  } else {
    unsetenv("TESSIVO_GZIP");
  }
  LineReader reader;
  EXPECT_TRUE(reader.open(path.string()));
  std::vector<std::string> lines;
  bool broken = false;
  try {
    std::string_view line;
    while (reader.next(line)) lines.emplace_back(line);
  } catch (const ReadError&) {
    broken = true;
  }
  unsetenv("TESSIVO_GZIP");
  return {lines, broken};
}

// The content of the file at `path`, read in small pieces after a first
// read, decoded ahead on a thread or not, and whether it broke off.
std::pair<std::string, bool> content_of(const fs::path& path, bool ahead) {
  ByteSource source;
  EXPECT_TRUE(source.open(path.string()));
  std::string content;
  char piece[4096];
  bool broken = false;
  try {
    content.append(piece, source.read(piece, sizeof piece));
    if (ahead) {
      EXPECT_TRUE(source.read_ahead());
    }
    for (std::size_t got; (got = source.read(piece, sizeof piece - content.size() % 7)) > 0;) {
      content.append(piece, got);
    }
  } catch (const ReadError&) {
    broken = true;
  }
  return {content, broken};
}

TEST_F(LineReaderFile, GzipGivesTheSameLinesThroughEitherInflater) {
  // Members that end inside a line and across the reader's blocks, an empty
  // member, bytes after the last member, a member cut short and one whose
  // checksum is wrong: ISA-L and zlib read the same lines and end alike, and
  // so does the content decoded ahead on a thread of its own.
  std::string text;
  for (int k = 0; k < 200000; ++k) text += std::to_string(k) + " 0 10 1 2 3\n";
  const std::string whole = testing_support::gzip(text);
  // More than the blocks decoded ahead hold, so that they are filled again.
  const std::string big = testing_support::gzip(text + text + text + text);
  std::string wrong_checksum = testing_support::gzip("1 0 10 1\n2 0 10 2\n");
  wrong_checksum[wrong_checksum.size() - 8] ^= 1;
  const std::vector<std::string> cases = {
      big,
      testing_support::gzip(text.substr(0, 5)) + testing_support::gzip(text.substr(5, 1 << 20)) +
          testing_support::gzip("") + testing_support::gzip(text.substr(5 + (1 << 20))),
      whole + "garbage after the member\n",
      whole + "\x1f",
      whole.substr(0, whole.size() / 2),
      testing_support::gzip("a\n") + wrong_checksum,
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    write(cases[k]);
    EXPECT_EQ(gzip_lines(path_, false), gzip_lines(path_, true)) << "case " << k;
    EXPECT_EQ(content_of(path_, true), content_of(path_, false)) << "case " << k;
  }
  if (testing_support::kHaveZstd) {
    const std::string zstd = testing_support::zstd(text + text + text + text);
    for (const std::string& bytes : {zstd, zstd.substr(0, zstd.size() / 3)}) {
      write(bytes);
      EXPECT_EQ(content_of(path_, true), content_of(path_, false));
    }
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
