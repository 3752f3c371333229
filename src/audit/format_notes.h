#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessivo {

// The options of the schedule formats other than tessivo's own, passed
// whole from the command line to the check of a file, each read by the
// format it names.
struct FormatOptions {
  // Batsim's jobs.csv: how far its times may be from the trace's (a start
  // before the submission, a duration off, an overlap), in microseconds
  // (--time-tolerance); and the workload whose rows are checked (--workload;
  // all when none).
  std::int64_t time_tolerance = 0;
  std::optional<std::string> workload;
};

// Something a schedule's format adds to what every check finds: a list of
// tasks (the jobs Batsim rejected) or a count (rows left unchecked). The
// outputs print notes without knowing the format: the JSON document as
// `key`, the summary as its line, a verdict with its remark.
struct FormatNote {
  std::string key;  // its name in the JSON document
  bool lists_tasks = false;
  std::vector<std::int32_t> tasks;  // when it lists tasks, in the order found
  std::int64_t count = 0;           // when it counts
  // The summary's line: "LABEL: N: ids" for a list that is not empty; for a
  // count, `line` as it stands when the count is not 0.
  std::string label;
  std::string line;
  // What a verdict adds in parentheses when not empty: "2 jobs rejected".
  std::string verdict_remark;

  bool operator==(const FormatNote&) const = default;
};

}  // namespace tessivo
