/*
 * Audits several schedules against one task file, as many at a time as cores and memory allow.
 * compare_schedules opens everything, reads the task table once and shares it read-only between
 * workers, which draw schedule indices from an atomic counter and write only to the result at
 * their own index. The other functions choose the number of workers: estimated_check_memory
 * guesses each check's need, available_memory the supply, and concurrent_checks weighs one against
 * the other.
 */
#include "compare/comparison.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "audit/metrics.h"
#include "io/byte_source.h"
#include "io/file_messages.h"
#include "io/line_reader.h"

namespace tessivo {

namespace {

// A check's memory beyond its schedule: the task table, the tree's first
// blocks, the buffers.
constexpr std::uint64_t kBaseMemory = std::uint64_t{96} << 20;
// Bytes of memory per byte of schedule text at a check's peak: the tree's
// intervals and the tasks kept for the metrics, measured on real traces'
// schedules with room to spare.
constexpr std::uint64_t kMemoryPerTextByte = 3;
// Text bytes per compressed byte, as for schedules' compressed text.
constexpr std::uint64_t kCompressionRatio = 8;
// What a schedule of unknown size (standard input) is taken to need.
constexpr std::uint64_t kUnknownMemory = std::uint64_t{2} << 30;

}  // namespace

// Tests the largest estimates together, so whichever checks happen to overlap, they fit as well.
// For estimates 4, 3 and 2 with 8 available and 3 cores, 9 is too much but 4 + 3 fits, giving 2.
// The result is at least 1, even when one check alone exceeds the memory or there are none.
std::size_t concurrent_checks(std::span<const std::uint64_t> estimates, std::size_t cores,
                              std::uint64_t available) {
  std::vector<std::uint64_t> largest(estimates.begin(), estimates.end());
  std::sort(largest.begin(), largest.end(), std::greater<>());
  std::size_t count = std::min(std::max<std::size_t>(cores, 1), largest.size());
  // The `count` largest checks running together must fit.
  const auto fits = [&](std::size_t together) {
    std::uint64_t sum = 0;
    for (std::size_t k = 0; k < together; ++k) sum += largest[k];
    return sum <= available;
  };
  while (count > 1 && !fits(count)) --count;
  return std::max<std::size_t>(count, 1);
}

std::uint64_t estimated_check_memory(const std::string& path, std::int32_t m) {
  const std::uint64_t machine = static_cast<std::uint64_t>(std::max(m, 0)) * 64;
  struct stat info {};
  // Only a regular file has a size that tells how much text will come; a pipe does not.
  if (is_standard_input(path) || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return kUnknownMemory + machine;
  }
  std::uint64_t text = static_cast<std::uint64_t>(info.st_size);
  char head[4] = {};
  std::ifstream file(path, std::ios::binary);
  file.read(head, sizeof head);
  // Recognised by the first bytes, not the file name. A compressed file of 10 MiB counts as 80 MiB
  // of text, hence 240 MiB plus the base and the machine's share.
  if (compression_of(std::string_view(head, static_cast<std::size_t>(file.gcount()))) !=
      Compression::kNone) {
    text *= kCompressionRatio;
  }
  return kBaseMemory + machine + text * kMemoryPerTextByte;
}

std::uint64_t available_memory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  std::string unit;
  // Reads lines of the form "MemAvailable: 2048 kB", here giving 2097152 bytes. Where the file or
  // the entry is missing, the system's count of free pages serves instead.
  while (meminfo >> key >> kib >> unit) {
    if (key == "MemAvailable:") return kib * 1024;
  }
  const long pages = ::sysconf(_SC_AVPHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0) {
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
  }
  return std::uint64_t{1} << 30;
}

Comparison compare_schedules(const std::string& task_path, std::span<const std::string> paths,
                             std::span<const std::string> labels, const ComparisonOptions& options) {
  const std::size_t count = paths.size();
  Comparison comparison;
  std::vector<ComparedSchedule>& results = comparison.schedules;
  results.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    results[k].label = labels[k];
    results[k].file = paths[k];
    // Gives a schedule that fails early metrics that are empty but carry the requested tau; they
    // are computed again once m is known.
    results[k].metrics = compute_metrics({}, 0, options.tau);
  }
  const auto fail = [&](std::size_t k, std::string message) {
    results[k].audit.verdict = Verdict::kError;
    results[k].audit.message = std::move(message);
  };

  LineReader task_file;
  if (!task_file.open(task_path)) {
    for (std::size_t k = 0; k < count; ++k) fail(k, read_error_text(ReadError{task_path}));
    return comparison;
  }
  std::vector<std::unique_ptr<LineReader>> readers;
  for (std::size_t k = 0; k < count; ++k) {
    readers.push_back(std::make_unique<LineReader>());
    if (!readers[k]->open(paths[k])) {
      fail(k, read_error_text(ReadError{paths[k]}));
      // An empty reader marks a schedule that has already failed. The later loops skip it, so it
      // keeps its own message even if the task file is refused too.
      readers[k].reset();
    }
  }
  std::string refusal;
  const std::optional<TaskFile> read = read_audited_task_file(task_file, task_path, refusal);
  if (!read) {
    for (std::size_t k = 0; k < count; ++k) {
      if (readers[k]) fail(k, refusal);
    }
    return comparison;
  }
  task_file.close();
  const TaskFile& tasks = *read;
  comparison.m = tasks.m;
  comparison.n = tasks.n;
  if (options.on_task_file) options.on_task_file(tasks);
  std::vector<std::uint64_t> estimates;
  for (std::size_t k = 0; k < count; ++k) {
    results[k].metrics = compute_metrics({}, tasks.m, options.tau);
    estimates.push_back(estimated_check_memory(paths[k], tasks.m));
  }

  if (options.progress != nullptr) {
    for (const std::unique_ptr<LineReader>& reader : readers) {
      if (reader) options.progress->watch(*reader);
    }
  }

  std::atomic<std::size_t> next{0};
  std::mutex failure_mutex;
  std::exception_ptr failure;
  const auto work = [&] {
    // Each fetch hands out an index once, so no two workers check the same schedule and the
    // results need no lock.
    for (std::size_t k = next++; k < count; k = next++) {
      if (!readers[k]) continue;
      try {
        AuditOptions audit;
        audit.all = options.all;
        audit.threading = options.threading;
        audit.progress = options.progress;
        if (options.on_passed) {
          // Runs on whichever worker has schedule k, so calls for different schedules may overlap.
          audit.on_passed = [&options, k](std::size_t index, const ScheduledTask& task,
                                          const std::vector<ProcessorRange>& processors) {
            options.on_passed(k, index, task, processors);
          };
        }
        results[k].audit = audit_schedule(tasks, *readers[k], audit);
        // Lets go of the file before this worker takes its next schedule.
        readers[k].reset();
        results[k].metrics = compute_metrics(results[k].audit.scheduled, tasks.m, options.tau);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failure_mutex);
        // Only the first exception is kept; it is thrown again on the calling thread.
        if (!failure) failure = std::current_exception();
        next = count;  // the others stop at their next schedule
      }
    }
  };

  // hardware_concurrency may return 0 when it cannot tell.
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t together =
      options.threading.threads ? concurrent_checks(estimates, cores, available_memory()) : 1;
  std::vector<std::thread> workers;
  // Starts at 1 because the calling thread works too: for 3 together, 2 threads are started.
  for (std::size_t k = 1; k < together && !options.threading.threads_unavailable; ++k) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer at once: this thread does the rest
    }
  }
  work();
  // The workers use this function's locals by reference, and destroying an unjoined thread ends
  // the program, so joining comes before the rethrow.
  for (std::thread& worker : workers) worker.join();
  if (failure) std::rethrow_exception(failure);
  return comparison;
}

}  // namespace tessivo
