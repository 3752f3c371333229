// Windows cut from a trace in plain text. The first byte chooses where the
// task count comes from (odd: the records, even: the header); the rest is
// the trace. Every window of one, two and all the tasks, from the first,
// the middle and the last start they allow, is cut and read back as a trace.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "task_file/task_file.h"
#include "window/trace_windows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const tessivo::TaskCount count = data[0] % 2 == 1 ? tessivo::TaskCount::kRecords : tessivo::TaskCount::kHeader;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  tessivo::LineReader reader;
  reader.open_text(text);
  std::string error;
  const std::optional<tessivo::TraceWindows> windows = tessivo::TraceWindows::read(reader, "t.swf", error, count);
  if (!windows) {
    if (error.empty()) __builtin_trap();  // a refusal says why
    return 0;
  }
  const std::size_t tasks = windows->tasks();
  for (std::size_t k = 0; k + 1 < tasks; ++k) {
    if (windows->id_at(k) >= windows->id_at(k + 1)) __builtin_trap();  // in id order
  }
  for (const std::size_t jobs : {std::size_t{1}, std::size_t{2}, tasks}) {
    if (jobs == 0 || jobs > tasks) continue;
    for (const std::size_t position : {std::size_t{0}, (tasks - jobs) / 2, tasks - jobs}) {
      if (windows->position_of(windows->id_at(position)) != position) __builtin_trap();
      const std::string window = windows->window(position, jobs);
      // A line per task at least, each whole.
      if (static_cast<std::size_t>(std::count(window.begin(), window.end(), '\n')) < jobs) __builtin_trap();
      if (window.back() != '\n') __builtin_trap();
      tessivo::LineReader again;
      again.open_text(window);
      tessivo::RefusalSink sink;
      (void)tessivo::read_task_file(again, "w.swf", sink, tessivo::RecordFields::kWithDetails, count);
    }
  }
  return 0;
}
