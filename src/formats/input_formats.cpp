/*
 * Chooses how to read a trace and how to check a schedule from the first line of each file. Two
 * tables list the formats in the order they are tried, each ending in an entry without a
 * recogniser that takes whatever is left, and one template searches both. Reading a trace goes
 * straight to the chosen entry's function, while checking a schedule first asks whether its format
 * suits the kind of trace already read, and answers with an error audit when it does not.
 */
#include "formats/input_formats.h"

#include <vector>

#include "batsim/jobs_check.h"
#include "batsim/jobs_file.h"
#include "batsim/json_workload.h"
#include "io/byte_order_mark.h"
#include "io/file_messages.h"
#include "swf_log/swf_log_check.h"

namespace tessivo {

namespace {

// The whole content of the file, from the line `reader` would return next.
std::string rest_of(LineReader& reader) {
  // The reader may have taken more from the source than it has returned, so its unread bytes must
  // come first and the source's remaining blocks after them; the other order would scramble the
  // text.
  LineReader::Rest rest = reader.hand_over();
  std::string text = std::move(rest.unread);
  char block[1 << 16];
  while (const std::size_t got = rest.source.read(block, sizeof block)) text.append(block, got);
  return text;
}

// The path and the task count are left unnamed because a workload's reading uses neither; they are
// there to fit TraceFormat::read.
std::optional<TaskFile> read_workload(LineReader& reader, std::string_view, TaskCount,
                                      std::string& error) {
  return read_json_workload(rest_of(reader), error);
}

std::optional<TaskFile> read_swf_trace(LineReader& reader, std::string_view path, TaskCount count,
                                       std::string& error) {
  return read_audited_task_file(reader, path, error, count);
}

// The entry with the null recogniser must stay last: the search stops at it, so anything placed
// after it would never be tried.
constexpr TraceFormat kTraceFormats[] = {
    {"a Batsim workload", opens_json_workload, read_workload},
    {"an SWF trace", nullptr, read_swf_trace},  // any other file
};

// The two flags are, in order, SWF traces and workloads. Only jobs.csv is checked against both;
// the other two take SWF traces alone, so as the table stands a refusal arises only with a
// workload.
constexpr ScheduleFormat kScheduleFormats[] = {
    {"Batsim's jobs.csv", "a first line of column names, job_id first", is_jobs_csv_header, true, true,
     audit_jobs_file},
    {"an SWF log", "a first line that is a comment, ';'", opens_swf_log, true, false, audit_swf_log},
    {"tessivo's format", "any other file", nullptr, true, false, audit_schedule},
};

// The first of `formats` that recognises the reader's first line; the
// fallback when none does.
template <class Format>
const Format& recognised(std::span<const Format> formats, LineReader& reader) {
  std::string_view first;
  reader.peek(first);
  // Shortens this local view only; the reader's own position and bytes are not changed by it.
  first = without_byte_order_mark(first);
  for (const Format& format : formats) {
    if (format.recognises == nullptr || format.recognises(first)) return format;
  }
  // Not reached while a table holds an entry with a null recogniser, as both do; it also means
  // that the last entry is the fallback in either case.
  return formats.back();
}

const char* trace_kind_name(TraceKind kind) {
  return kind == TraceKind::kWorkload ? "a Batsim workload" : "an SWF trace";
}

bool checks(const ScheduleFormat& format, TraceKind kind) {
  return kind == TraceKind::kWorkload ? format.checks_workloads : format.checks_swf_traces;
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) text += k + 1 == names.size() ? " and " : ", ";
    text += names[k];
  }
  return text;
}

// Why the schedule, in `format`, is not checked against a trace of `kind`:
// the formats that would be, tried, and those that need the other kind.
std::string refusal(const ScheduleFormat& format, TraceKind kind) {
  // A recognised format is named outright: an SWF log given with a workload yields "the schedule
  // is an SWF log, which is checked against an SWF trace, and the task file is a Batsim workload".
  // Naming the opposite kind is right as long as every format is checked against at least one.
  if (format.recognises != nullptr) {
    return "the schedule is " + std::string(format.name) + ", which is checked against " +
           trace_kind_name(kind == TraceKind::kSwf ? TraceKind::kWorkload : TraceKind::kSwf) +
           ", and the task file is " + trace_kind_name(kind);
  }
  // The fallback says nothing about what the file was meant to be, so the message lists the
  // choices instead. For a workload, jobs.csv is the one tried, with how it is recognised, and the
  // SWF log and tessivo's format are the others.
  std::vector<std::string> tried;
  std::vector<std::string> others;
  for (const ScheduleFormat& each : kScheduleFormats) {
    if (checks(each, kind)) {
      tried.push_back(std::string(each.name) + " (" + std::string(each.recognition) + ")");
    } else {
      others.emplace_back(each.name);
    }
  }
  return std::string("the task file is ") + trace_kind_name(kind) +
         ", and the schedule is in no format checked against it: tried " + listed(tried) + "; " +
         listed(others) + (others.size() > 1 ? " are" : " is") + " checked against " +
         trace_kind_name(kind == TraceKind::kSwf ? TraceKind::kWorkload : TraceKind::kSwf);
}

}  // namespace

// The kind follows from the tasks as read, not from which entry of kTraceFormats read them, so a
// reader's setting of `exact` decides which schedules are accepted.
TraceKind trace_kind(const TaskFile& tasks) { return tasks.exact ? TraceKind::kWorkload : TraceKind::kSwf; }

std::span<const TraceFormat> trace_formats() { return kTraceFormats; }
std::span<const ScheduleFormat> schedule_formats() { return kScheduleFormats; }

std::optional<TaskFile> read_trace_file(LineReader& reader, std::string_view path, TaskCount count,
                                        std::string& error) {
  // Covers the look at the first line as well as the reading, since either may have to read from
  // the file. A reader that fails without throwing returns nothing and has its own `error` passed
  // on.
  try {
    return recognised(trace_formats(), reader).read(reader, path, count, error);
  } catch (const ReadError& failure) {
    error = read_error_text(failure);
    return std::nullopt;
  }
}

Audit check_schedule_file(const TaskFile& tasks, LineReader& file, const AuditOptions& options) {
  const ScheduleFormat& format = recognised(schedule_formats(), file);
  const TraceKind kind = trace_kind(tasks);
  // Decided before the format's check runs, so a mismatch is told as an error about the files
  // rather than as violations in the schedule.
  if (!checks(format, kind)) {
    Audit audit;
    audit.verdict = Verdict::kError;
    audit.message = refusal(format, kind);
    return audit;
  }
  // No ReadError is caught in this function, unlike in read_trace_file: one thrown by the look at
  // the first line or by the check goes on to the caller.
  return format.check(tasks, file, options);
}

}  // namespace tessivo
