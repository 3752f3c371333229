/*
 * Packs a chart's rectangles into a byte string, one record per run of neighbours with the same
 * task. Ids, starts and rows are written as differences from the ones before, which keeps close
 * numbers short, so a reader must decode from the beginning and keep the same three running
 * values.
 */
#include "pages/task_encoding.h"

namespace tessivo {

namespace {

// 300 becomes the bytes 0xAC 0x02: its low seven bits, 0x2C, with the high bit set, then the
// remaining 2.
void put_unsigned(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out += static_cast<char>(static_cast<unsigned char>(value | 0x80));
    value >>= 7;
  }
  out += static_cast<char>(static_cast<unsigned char>(value));
}

void put_signed(std::string& out, std::int64_t value) {
  // The right shift gives all ones for a negative value and zero otherwise, so -3 doubles to -6
  // and flips to 5, while 3 becomes 6.
  put_unsigned(out, (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
}

}  // namespace

EncodedTasks encode_tasks(const Audit& audit, const ChartBuilder& chart, const ChartFrame& frame) {
  const std::int32_t p0 = frame.p0;
  EncodedTasks encoded;
  const std::vector<TaskRect>& rects = chart.rectangles();
  encoded.bytes.reserve(rects.size() * 4);
  std::int64_t id = 0;
  std::int64_t start = 0;
  std::int64_t row = 0;
  // A line's rectangles are added one after another, so a task's are
  // neighbours.
  for (std::size_t k = 0; k < rects.size();) {
    std::size_t end = k + 1;
    while (end < rects.size() && rects[end].task_index == rects[k].task_index) ++end;
    const ScheduledTask& task = audit.scheduled[rects[k].task_index];
    const std::int64_t task_start = frame.at(task.start);
    put_signed(encoded.bytes, std::int64_t{task.id} - id);
    put_signed(encoded.bytes, task_start - start);
    put_unsigned(encoded.bytes, static_cast<std::uint64_t>(frame.at(task.finish) - task_start));
    put_signed(encoded.bytes, task_start - frame.at(task.ready));
    put_unsigned(encoded.bytes, static_cast<std::uint64_t>(std::max(task.width, 0)));
    put_unsigned(encoded.bytes, end - k);
    for (std::size_t r = k; r < end; ++r) {
      const std::int64_t first = std::int64_t{rects[r].first} - p0;
      put_signed(encoded.bytes, first - row);
      put_unsigned(encoded.bytes, static_cast<std::uint64_t>(std::int64_t{rects[r].last} - rects[r].first));
      // The row carries over into the next task: tasks on rows 4 and 5 write the differences 4 and
      // 1.
      row = first;
    }
    id = task.id;
    start = task_start;
    ++encoded.tasks;
    encoded.rectangles += static_cast<std::int64_t>(end - k);
    k = end;
  }
  return encoded;
}

}  // namespace tessivo
