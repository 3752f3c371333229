#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "audit/audit.h"
#include "io/line_reader.h"
#include "task_file/task_file.h"

namespace tessivo {

// The formats of the files tessivo-report reads, one entry each: the trace
// (the task file) and the schedule. A file's format is recognised from its
// first line (a UTF-8 byte-order mark before it is skipped), whatever its
// name or compression.
//
// A new schedule format is a folder of its own under src/ (its reader and
// check, which return an Audit with its FormatNotes), one entry in
// kScheduleFormats (input_formats.cpp), its tests, fuzz seeds and its part
// of tessivo-report(1). The run, the outputs and the Python module take
// every format: the audit, its violations and its notes are the same
// values whatever the format.

// What a trace is, for the schedules checked against it.
enum class TraceKind : std::uint8_t { kSwf, kWorkload };
TraceKind trace_kind(const TaskFile& tasks);

// A format of task file: it reads the trace from the reader's first line.
struct TraceFormat {
  std::string_view name;
  // Whether a file whose first line is `first_line` is in this format.
  bool (*recognises)(std::string_view first_line);
  std::optional<TaskFile> (*read)(LineReader& reader, std::string_view path, TaskCount count,
                                  std::string& error);
};

// A format of schedule file: it checks the file, from its first line, against a trace.
struct ScheduleFormat {
  std::string_view name;         // "Batsim's jobs.csv", as messages name it
  std::string_view recognition;  // how it is recognised, for a file no format recognises
  // None for the fallback, tessivo's own format, which takes any file
  // another format does not recognise.
  bool (*recognises)(std::string_view first_line);
  bool checks_swf_traces;  // the kinds of trace it is checked against
  bool checks_workloads;
  Audit (*check)(const TaskFile& tasks, LineReader& file, const AuditOptions& options);
};

// The formats, in the order they are tried.
std::span<const TraceFormat> trace_formats();
std::span<const ScheduleFormat> schedule_formats();

// Reads the trace of `reader`, in the format its first line shows: the
// TaskFile, or nothing with `error` set. `path` is for messages.
std::optional<TaskFile> read_trace_file(LineReader& reader, std::string_view path, TaskCount count,
                                        std::string& error);

// Checks the schedule of `file` against `tasks` in the format its first
// line shows. A file in a format that is not checked against this kind of
// trace, or in none, gets an error that names the formats tried.
Audit check_schedule_file(const TaskFile& tasks, LineReader& file, const AuditOptions& options);

}  // namespace tessivo
