#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "audit/audit.h"
#include "io/progress.h"
#include "schedule/schedule_rows.h"
#include "task_file/task_file.h"

namespace tessivo {

// Where the lines of one schedule of a run come from. A run opens every
// source before it reads the trace (so that a file that cannot be opened is
// told first and no work is lost), then checks each source once against
// the trace read.
//
// A file is one source whatever its format (formats/input_formats.h
// recognises it from its content); values given in memory are another.
class ScheduleSource {
 public:
  virtual ~ScheduleSource() = default;

  // How titles name the schedule: the file's display name, or a name given.
  virtual const std::string& name() const = 0;
  // The file it reads, which no output may replace; none for values.
  virtual const std::string* path() const { return nullptr; }

  // Opens the source. On failure the message is the schedule's error.
  virtual std::optional<std::string> open() { return std::nullopt; }
  // Counts the source's bytes in the progress bar, once opened.
  virtual void watch(Progress&) {}
  // The memory its check is expected to take at its peak, in bytes, on a
  // machine of `m` processors: how many checks may run at once.
  virtual std::uint64_t memory_estimate(std::int32_t m) const = 0;
  // Checks the schedule against the trace; called once, after open().
  virtual Audit check(const TaskFile& tasks, const AuditOptions& options) = 0;
};

// A schedule file at `path` ("-" is standard input), plain or compressed.
// Titles call it `name`, by default the file's display name.
std::unique_ptr<ScheduleSource> schedule_file_source(std::string path,
                                                     std::optional<std::string> name = std::nullopt);

// A schedule given as values (rows from Python), settled; `rows` must
// outlive the source. `name` is what titles call it.
std::unique_ptr<ScheduleSource> schedule_rows_source(const ScheduleRows& rows, std::string name);

}  // namespace tessivo
