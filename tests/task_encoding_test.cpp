#include "pages/task_encoding.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace tessivo {
namespace {

using testing_support::listed;

// Reads encode_tasks()'s bytes as the page's script does, back into text:
// "id ready start finish width: first-last ..." per task.
std::string decode_tasks(const EncodedTasks& encoded, std::int32_t p0) {
  std::size_t at = 0;
  const auto read_unsigned = [&] {
    std::uint64_t value = 0;
    int shift = 0;
    unsigned char b = 0;
    do {
      b = static_cast<unsigned char>(encoded.bytes.at(at++));
      value |= std::uint64_t{b & 127u} << shift;
      shift += 7;
    } while (b & 128u);
    return value;
  };
  const auto read_signed = [&] {
    const std::uint64_t v = read_unsigned();
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
  };
  std::string text;
  std::int64_t id = 0, start = 0, row = 0, rectangles = 0;
  for (std::int64_t k = 0; k < encoded.tasks; ++k) {
    id += read_signed();
    start += read_signed();
    const std::int64_t finish = start + static_cast<std::int64_t>(read_unsigned());
    const std::int64_t ready = start - read_signed();
    const std::uint64_t width = read_unsigned();
    text += std::to_string(id) + " " + std::to_string(ready) + " " + std::to_string(start) + " " +
            std::to_string(finish) + " " + std::to_string(width) + ":";
    for (std::uint64_t r = read_unsigned(); r > 0; --r, ++rectangles) {
      row += read_signed();
      const std::uint64_t extra = read_unsigned();
      text += ' ';
      text += std::to_string(row + p0);
      text += '-';
      text += std::to_string(row + p0 + static_cast<std::int64_t>(extra));
    }
    text += "\n";
  }
  EXPECT_EQ(at, encoded.bytes.size());
  EXPECT_EQ(rectangles, encoded.rectangles);
  return text;
}

TEST(TaskEncoding, EveryTaskAndRectangleReadsBack) {
  // Ids and starts going down as well as up, times far apart, a task of
  // time 0, processors from a window's first, and one whose later rectangle
  // lies on a lower row than the task before's.
  Audit audit;
  audit.scheduled = {
      {7, 0, 10, 3, 5, 15},
      {2, 100, 2'000'000'000, 1, 2'000, 2'000'002'000},
      {1'000'000, -5, 0, 2, -5, -5},
      {3, 1, 4, 300, 1'000'000, 1'000'004},
  };
  ChartWindow window;
  ASSERT_TRUE(parse_processor_range("-2-400", window));
  ChartBuilder chart(window);
  chart.start(400, -5, 1'000'000);
  chart.add(0, audit.scheduled[0], listed({9, 4, 5}));
  chart.add(1, audit.scheduled[1], listed({-2}));
  chart.add(2, audit.scheduled[2], listed({0, 1}));
  std::vector<ProcessorRange> wide{{100, 399}};
  chart.add(3, audit.scheduled[3], wide);
  // Counted in microseconds, the times are written as they are.
  ChartFrame frame;
  frame.p0 = -2;
  frame.precision = TimePrecision::kMicroseconds;
  const EncodedTasks encoded = encode_tasks(audit, chart, frame);
  EXPECT_EQ(encoded.tasks, 4);
  EXPECT_EQ(decode_tasks(encoded, -2),
            "7 0 5 15 3: 4-5 9-9\n"
            "2 100 2000 2000002000 1: -2--2\n"
            "1000000 -5 -5 -5 2: 0-1\n"
            "3 1 1000000 1000004 300: 100-399\n");

  // A schedule's usual tasks (ids in turn, starts close, a rectangle each)
  // take 8 bytes, where an SVG shape takes about a hundred.
  Audit usual;
  ChartBuilder rows({});
  rows.start(100, 0, 100'000);
  for (std::int32_t k = 0; k < 1000; ++k) {
    usual.scheduled.push_back({k + 1, 10 * k, 100, 4, 10 * k + 50, 10 * k + 150});
    const std::vector<ProcessorRange> four{{k % 60, k % 60 + 3}};
    rows.add(static_cast<std::uint32_t>(k), usual.scheduled.back(), four);
  }
  frame.p0 = 0;
  EXPECT_LE(encode_tasks(usual, rows, frame).bytes.size(), 8u * 1000);
}

}  // namespace
}  // namespace tessivo
