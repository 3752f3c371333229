#include "schedule/schedule_batches.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compress.h"
#include "io/line_reader.h"
#include "schedule/schedule_lines.h"

namespace tessivo {
namespace {

// The lines of `bytes` as LineReader gives them, then "<error>" if reading
// failed.
std::vector<std::string> line_reader_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  LineReader reader;
  reader.open_text(bytes);
  try {
    std::string_view line;
    while (reader.next(line)) lines.emplace_back(line);
  } catch (const ReadError&) {
    lines.emplace_back("<error>");
  }
  return lines;
}

// How batches are read: by the reader alone, through a pipeline with its
// reading thread, or through one where no thread can be started.
enum class Via { kReader, kThread, kNoThread };

const char* name_of(Via via) {
  switch (via) {
    case Via::kReader: return "reader";
    case Via::kThread: return "reading thread";
    case Via::kNoThread: return "no thread";
  }
  return "";
}

// The same from batches of blocks of `block` bytes, each line with its
// number, which must follow the lines before it.
std::vector<std::string> batch_lines(const std::string& bytes, std::size_t block,
                                     Via via = Via::kReader) {
  ByteSource source;
  source.open_memory(bytes, "text");
  ScheduleBatchReader reader(std::move(source), block);
  std::vector<std::string> lines;
  // Takes in a batch; false once there is nothing more to read.
  auto take = [&lines](const ScheduleBatch& batch) {
    EXPECT_EQ(batch.first_number, static_cast<std::int64_t>(lines.size()) + 1);
    for (std::size_t k = 0; k < batch.count; ++k) lines.emplace_back(batch.lines[k].text);
    if (batch.error) lines.emplace_back("<error>");
    return !batch.error && !batch.last;
  };
  if (via == Via::kReader) {
    ScheduleBatch batch;
    do reader.fill(batch);
    while (take(batch));
    return lines;
  }
  ScheduleBatchPipeline pipeline(std::move(reader), via == Via::kNoThread);
  for (bool more = true; more;) {
    ScheduleBatch* batch = pipeline.next();
    more = take(*batch);
    pipeline.give_back(batch);
  }
  return lines;
}

TEST(ScheduleBatches, TheSameLinesAsTheLineReader) {
  const std::string long_line(300, '7');
  const std::string texts[] = {
      "",
      "1 0 10 1 2\n",
      "1 0 10 1 2\n2 10 30 1\r\n\r\n\n3 7 7 3\rx\n4 100 150 3 4",  // CR, empty lines, no last feed
      "a\n" + long_line + "\n" + long_line + "\r\nb\n" + long_line,   // lines longer than a block
      "\n\n\n",
  };
  for (const Via via : {Via::kReader, Via::kThread, Via::kNoThread}) {
    for (const std::string& text : texts) {
      for (const std::size_t block : {16, 17, 64, 1 << 20}) {
        EXPECT_EQ(batch_lines(text, block, via), line_reader_lines(text))
            << name_of(via) << ", " << block << ": " << text;
        const std::string packed = testing_support::gzip(text);
        EXPECT_EQ(batch_lines(packed, block, via), line_reader_lines(packed))
            << name_of(via) << ", " << block << ": " << text;
      }
    }
    // Broken compressed data: the lines before the break, then the error.
    std::string cut = testing_support::gzip(texts[2]);
    cut.resize(cut.size() - 8);
    for (const std::size_t block : {16, 1 << 20}) {
      EXPECT_EQ(batch_lines(cut, block, via), line_reader_lines(cut)) << name_of(via);
    }
  }
}

// The content of `bytes` read `size` bytes at a time, then "<error>" if
// reading failed.
std::string read_in_pieces(const std::string& bytes, std::size_t size) {
  ByteSource source;
  source.open_memory(bytes, "text");
  std::string content;
  std::string piece(size, '\0');
  try {
    while (const std::size_t got = source.read(piece.data(), size)) content.append(piece, 0, got);
  } catch (const ReadError&) {
    content += "<error>";
  }
  return content;
}

TEST(ScheduleBatches, BrokenCompressedDataBreaksOffAtOnePlaceWhateverTheReads) {
  // Several of zstd's 128 KiB blocks, and of the reading thread's blocks.
  std::string text;
  for (int k = 1; text.size() < 700'000; ++k) {
    text += std::to_string(k) + " " + std::to_string(k * 7 % 1000) + " " +
            std::to_string(k * 7 % 1000 + k % 13) + " " + std::to_string(k % 97) + "\n";
  }
  std::vector<std::string> packings{testing_support::gzip(text)};
  if (testing_support::kHaveZstd) packings.push_back(testing_support::zstd(text));
  for (const std::string& packed : packings) {
    std::string flipped = packed;  // a byte of the middle changed
    flipped[flipped.size() / 2] ^= 0x5a;
    std::string cut = packed.substr(0, packed.size() / 2);
    std::string bad_check = packed;  // the checksum at the end
    bad_check.back() ^= 0x01;
    for (const std::string* broken : {&flipped, &cut, &bad_check}) {
      const std::string whole = read_in_pieces(*broken, 1 << 20);
      ASSERT_TRUE(whole.ends_with("<error>"));
      for (const std::size_t size : {4, 1000, 1 << 17, (1 << 17) + 1, 1 << 18}) {
        // Compared whole but told briefly: the texts are long.
        const std::string pieces = read_in_pieces(*broken, size);
        EXPECT_TRUE(pieces == whole) << "reads of " << size << ": " << pieces.size()
                                     << " bytes, not " << whole.size();
      }
      for (const std::size_t block : {16, 1 << 20}) {
        EXPECT_EQ(batch_lines(*broken, block), line_reader_lines(*broken)) << block;
      }
    }
  }
}

TEST(ScheduleBatches, ParsedAsTheLineReaderWouldHaveIt) {
  ByteSource source;
  const std::string text = "7 120 170 1,3\n\nx\n";
  source.open_memory(text, "text");
  ScheduleBatchReader reader(std::move(source), 1024);
  ScheduleBatch batch;
  reader.fill(batch);
  parse_batch(batch);
  ASSERT_EQ(batch.count, 3u);
  EXPECT_EQ(batch.lines[0].fields.id, 7);
  EXPECT_EQ(batch.lines[0].fields.processors(), (std::vector<std::int32_t>{1, 3}));
  EXPECT_EQ(batch.lines[1].text, "");
  EXPECT_EQ(batch.lines[2].check.problem, FieldProblem::kNotNumber);
  EXPECT_TRUE(batch.last);
}

// The page supply serves a tree occupancy only: its thread starts when the
// occupancy asked for pages and takes its first block, with the reading
// thread or later, and never where the schedule stays on one thread.
TEST(ScheduleLines, PageSupplyStartsWhenAskedForWithTheReadingThread) {
  struct Case {
    const char* name;
    ThreadOptions options;
    bool ask_first;  // ask for pages before the first line, else after it
    bool started;
  };
  const Case cases[] = {
      {"asked before the reading thread", {.threshold = 0}, true, true},
      {"asked once the reading thread runs", {.threshold = 0}, false, true},
      {"one thread", {.threads = false}, true, false},
      {"no thread to be had", {.threshold = 0, .threads_unavailable = true}, true, false},
  };
  for (const Case& c : cases) {
    LineReader file;
    file.open_text("1 0 10 1\n2 0 10 2\n");
    ScheduleLines lines(file, 2, c.options);
    if (c.ask_first) {
      EXPECT_FALSE(lines.pages()->started()) << c.name;
    }
    LineRef ref;
    ASSERT_TRUE(lines.next(ref)) << c.name;
    EXPECT_FALSE(lines.pages()->started()) << c.name << ": no block taken yet";
    std::free(lines.pages()->take());
    EXPECT_EQ(lines.pages()->started(), c.started) << c.name;
  }
}

}  // namespace
}  // namespace tessivo
