// tessivo_gen_fcfs: a feasible first-come-first-served schedule for an SWF
// trace, read exactly as tessivo reads it.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "io/line_reader.h"
#include "io/report.h"
#include "processor_pool.h"
#include "schedule_output.h"
#include "task_file/task_file.h"

namespace {

using tessivo::tools::LineOrder;

constexpr const char* kUsage =
    "usage: tessivo_gen_fcfs TRACE.swf SCHEDULE [--order time|id|random] [--seed S]\n"
    "\n"
    "Reads the SWF trace TRACE.swf (plain, gzip or zstd) as tessivo reads it and writes to\n"
    "SCHEDULE a feasible first-come-first-served schedule: every task that has an\n"
    "accepted record and an id not above the task count n, in order of submit time\n"
    "(ties by id), each starting no earlier than its submit time, than the task\n"
    "before it, and than the moment its processors are free. Processors 0..m are\n"
    "used, m being the larger of MaxProcs and MaxNodes; tasks asking for more than\n"
    "m+1 processors cannot be placed and are left out (counted on stderr).\n"
    "\n"
    "  --order time    lines by start time, ties in submit order (default; written\n"
    "                  as they are made)\n"
    "  --order id      lines by task id\n"
    "  --order random  lines shuffled with the seed\n"
    "  --seed S        seed of the random order (default 1)\n"
    "\n"
    "Real traces lack some ids, so the schedule often has fewer than n lines; it\n"
    "still names every task that needs a line, and passes. A summary goes to\n"
    "stderr. Exit status 3: tessivo refuses the trace (its header lacks keys).\n";

// Exit status when tessivo itself would refuse the trace.
constexpr int kRefusedTrace = 3;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "tessivo_gen_fcfs: %s\n", message.c_str());
  std::exit(1);
}

bool parse_u64(std::string_view text, std::uint64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The last line of the reading summary ("read up to task id: ...").
std::string_view last_line(std::string_view text) {
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  const std::size_t cut = text.rfind('\n');
  return cut == std::string_view::npos ? text : text.substr(cut + 1);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> positional;
  LineOrder order = LineOrder::kTime;
  std::uint64_t seed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--order" || arg == "--seed") {
      if (i + 1 >= argc) fail(std::string(arg) + " needs a value");
      const std::string_view value = argv[++i];
      if (arg == "--order") {
        const auto parsed = tessivo::tools::parse_line_order(value);
        if (!parsed) fail("unknown order '" + std::string(value) + "' (time, id or random)");
        order = *parsed;
      } else if (!parse_u64(value, seed)) {
        fail("bad seed '" + std::string(value) + "'");
      }
    } else if (arg.starts_with("--")) {
      fail("unknown option " + std::string(arg) + "\n" + kUsage);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string trace_path(positional[0]);
  const std::string schedule_path(positional[1]);
  const auto clock_start = std::chrono::steady_clock::now();

  // Read the trace with the checker's own readers, so that the tasks, their
  // fields and the counts n and m are the ones it will check against.
  tessivo::LineReader reader;
  tessivo::Report messages;  // kept in memory: skip lines can number thousands
  std::optional<tessivo::TaskFile> task_file;
  try {
    if (!reader.open(trace_path)) fail("cannot open " + trace_path);
    task_file = tessivo::read_task_file(reader, trace_path, messages);
    messages.flush();
    if (!task_file) {
      std::fputs(messages.text().c_str(), stderr);
      std::fprintf(stderr, "tessivo_gen_fcfs: tessivo cannot use %s as a task file\n",
                   trace_path.c_str());
      return kRefusedTrace;
    }
  } catch (const tessivo::ReadError&) {
    fail("cannot read " + trace_path);
  }
  reader.close();
  const tessivo::TaskTable& table = task_file->table;
  const std::int32_t n = task_file->n;
  const std::int32_t m = task_file->m;

  // The tasks tessivo would accept on a schedule line, and those that no
  // machine of m+1 processors can run.
  const std::int64_t machine = std::int64_t{m} + 1;
  std::vector<tessivo::TaskRecord> tasks;
  std::int64_t left_out = 0;
  std::int64_t assignments = 0;
  std::int32_t widest = 0;
  table.for_each_id(n, [&](tessivo::IdEntry entry) {
    const tessivo::TaskRecord& record = table[entry.index];
    if (record.width > machine) {
      ++left_out;
      return;
    }
    tasks.push_back(tessivo::TaskRecord{entry.id, record.ready, record.duration, record.width});
    assignments += record.width;
    widest = std::max(widest, record.width);
  });
  // Ids are unique and lie in 0..n, so only a trace with every one of them
  // gives more lines than the n that tessivo reads; then task 0 stays out, so
  // that every line written is checked.
  bool left_out_zero = false;
  if (!tasks.empty() && static_cast<std::int64_t>(tasks.size()) > n) {
    left_out_zero = true;
    assignments -= tasks.front().width;
    tasks.erase(tasks.begin());
  }
  std::sort(tasks.begin(), tasks.end(), [](const tessivo::TaskRecord& a, const tessivo::TaskRecord& b) {
    return a.ready != b.ready ? a.ready < b.ready : a.id < b.id;
  });

  // A machine larger than all the tasks together could use is no help, and
  // would only cost memory. (The pool counts in 32 bits: on a machine of
  // 2^31 processors the last one goes unused.)
  const auto pool_size = static_cast<std::int32_t>(
      std::min({machine, std::max<std::int64_t>(assignments, 1),
                std::int64_t{std::numeric_limits<std::int32_t>::max()}}));
  tessivo::tools::ProcessorPool pool(pool_size);
  std::vector<std::int32_t> taken;
  taken.reserve(static_cast<std::size_t>(widest));
  tessivo::tools::ScheduleStore store;
  if (order != LineOrder::kTime) store.reserve(tasks.size(), static_cast<std::size_t>(assignments));

  std::int64_t last_finish = 0;
  try {
    tessivo::tools::OutputFile out(schedule_path);
    std::int64_t previous_start = 0;
    for (const tessivo::TaskRecord& task : tasks) {
      const std::int64_t free = pool.take(task.width, taken);
      const std::int64_t start = std::max({std::int64_t{task.ready}, previous_start, free});
      const std::int64_t finish = start + task.duration;
      if (finish >= tessivo::tools::kTimeLimit) {
        ::unlink(schedule_path.c_str());
        fail("task " + std::to_string(task.id) + " would finish at " + std::to_string(finish) +
             ", past the 32-bit time range; no schedule written");
      }
      pool.give_back(taken, finish);
      previous_start = start;
      last_finish = std::max(last_finish, finish);
      // Start times never decrease, so the order made is the time order.
      if (order == LineOrder::kTime) {
        out.schedule_line(task.id, start, finish, taken);
      } else {
        store.add(task.id, static_cast<std::int32_t>(start), static_cast<std::int32_t>(finish),
                  taken);
      }
    }
    if (order != LineOrder::kTime) store.write(out, order, seed);
    out.close();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - clock_start).count();
    std::fprintf(stderr, "tessivo_gen_fcfs: %.*s\n",
                 static_cast<int>(last_line(messages.text()).size()),
                 last_line(messages.text()).data());
    std::fprintf(stderr,
                 "tessivo_gen_fcfs: n=%d m=%d: wrote %zu lines, %lld processor assignments, "
                 "%lld bytes, last finish %lld, in %.2f s\n",
                 n, m, tasks.size(), static_cast<long long>(assignments),
                 static_cast<long long>(out.bytes_written()), static_cast<long long>(last_finish),
                 seconds);
  } catch (const tessivo::tools::OutputError& error) {
    fail("cannot write " + error.path + ": " + std::strerror(error.error_number));
  }
  if (left_out > 0) {
    std::fprintf(stderr,
                 "tessivo_gen_fcfs: left out %lld tasks that need more than m+1=%lld processors\n",
                 static_cast<long long>(left_out), static_cast<long long>(machine));
  }
  if (left_out_zero) {
    std::fprintf(stderr,
                 "tessivo_gen_fcfs: left out task 0: ids 0..n are all present and tessivo "
                 "reads only n=%d lines\n",
                 n);
  }
  return 0;
}
