#pragma once

#include "audit/audit.h"
#include "io/line_reader.h"
#include "task_file/task_file.h"

namespace tessivo {

// Checks a Batsim jobs.csv, open in `file` at its header row, against the
// trace `tasks` (an SWF trace, its times scaled to microseconds, or a
// Batsim workload), with tessivo's checks and verdicts: each row's job has
// a record (and, against an SWF trace, an id not above n) and a row of its
// own; it started at or after its submission; it ran for its duration as
// its final state says; its processors exist and are as many as it
// requested; and, the rows taken in order of start, no two jobs hold a
// processor at once. The file is read whole: every row is checked, and
// without options.all the report keeps the first violation, by line.
// A REJECTED job needs no other check; it is listed in Audit::jobs_file.
Audit audit_jobs_file(const TaskFile& tasks, LineReader& file, const AuditOptions& options);

}  // namespace tessivo
