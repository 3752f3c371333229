#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "io/line_reader.h"
#include "task_file/task_file_sink.h"

namespace tessivo {

// When the trace began, as its header says: the SWF keys UnixStartTime and
// TimeZoneString, which no check uses (the charts of tessivo-report show
// calendar times with them). Each is a comment line of the header, wherever
// it stands among them: ';', blanks, the key with its colon, blanks, the
// value, and nothing more but blanks ("; UnixStartTime: 843480031",
// "; TimeZoneString: Europe/Stockholm"). The first line of a key with a
// value that can be used counts; any other is passed over without a word,
// since these keys were never required.
struct TraceClock {
  // The Unix time (seconds since 1970-01-01 00:00 UTC) of the trace's time
  // 0: a whole number from 1 to kLatestUnixStart. Absent when the header has
  // none, when it does not read, and when it is 0 or negative: headers
  // write 0 where the time is unknown.
  std::optional<std::int64_t> unix_start;
  // The time zone of the trace's site, a tz database name (Europe/Stockholm,
  // US/Pacific) as valid_zone_name() takes it; empty when the header has
  // none or it is no such name. Whether this system knows the zone is for
  // the charts to find out.
  std::string zone;

  // 9999-12-31 23:59:59 UTC: a later start is taken for a mistake.
  static constexpr std::int64_t kLatestUnixStart = 253402300799;
};

// Whether `name` can be a tz database name, safe to look up as a file
// below the zone folder: 1 to 64 characters of letters, digits and _ + - /,
// not beginning with '/' (and so never "..", which holds a '.').
bool valid_zone_name(std::string_view name);

// Where the task count n comes from.
enum class TaskCount : std::uint8_t {
  // The header's MaxJobs and MaxRecords (the smaller), which it must have;
  // the records are read up to the one whose id is n. tessivo's only rule.
  kHeader,
  // The records: n is the largest id of an accepted record, read to the end
  // of the file (or an empty line). The header's MaxJobs and MaxRecords are
  // not read, so a header without them (as some archives publish) is read.
  kRecords,
};
// "header" or "records", as the command lines write them.
std::optional<TaskCount> parse_task_count(std::string_view word);

// What the header of a task file settles.
struct Header {
  std::int32_t m;  // processor count: the larger of MaxProcs and MaxNodes
  std::int32_t n;  // task count: the smaller of MaxJobs and MaxRecords (0 under TaskCount::kRecords)
  TraceClock clock;
};

// Whether a header comment line gives `key` ("MaxJobs:"), as the header
// reads its keys: anywhere in the line.
inline bool has_header_key(std::string_view line, std::string_view key) {
  return line.find(key) != std::string_view::npos;
}

// Reads the header comment lines of the task file until MaxProcs, MaxNodes and
// MaxJobs or MaxRecords are known, telling `sink` wherever two keys for one
// count disagree, then passes over the remaining comment lines, reading only
// the trace's clock (TraceClock) from them, as from every comment line. MaxNodes
// may be missing: then every comment line is read for keys. The first line after
// the comments is left unread in `task_file`, for the records. On a header
// that ends before MaxProcs and MaxJobs or MaxRecords, or a key value outside
// the 32-bit range, tells `sink` the refusal and returns nothing: the run has
// failed. `task_file_name` is for messages. Under TaskCount::kRecords the
// header needs only MaxProcs, and MaxJobs and MaxRecords are passed over as
// any other comment.
std::optional<Header> read_header(LineReader& task_file, std::string_view task_file_name,
                                  TaskFileSink& sink, TaskCount count = TaskCount::kHeader);

}  // namespace tessivo
