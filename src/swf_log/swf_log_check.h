#pragma once

#include <string_view>

#include "audit/audit.h"
#include "io/line_reader.h"
#include "task_file/task_file.h"

namespace tessivo {

// A schedule written as an SWF log: records in the Standard Workload Format
// whose wait time (field 3) is filled in, as simulators (pyss, CQSim,
// AccaSim) write their results and as a production log records its own
// schedule. It names no processors: it gives each job's start (submit +
// wait), run time (field 4) and processor count (field 5).

// Whether `first_line` opens an SWF log: a header comment, ';'.
bool opens_swf_log(std::string_view first_line);

// Checks the SWF log open in `file` against the SWF trace `tasks`, which
// supplies m, n and the tasks (the log's own header is not read). A record
// that places nothing (run time or processor count not above 0) is skipped,
// as in the trace; a record whose wait is -1 has no start, and its task is
// missing. Each other record's job has a record in the trace (and an id not
// above n) and a record of its own in the log; it starts at or after its
// ready time, runs for the trace's run time, on the trace's count of
// processors; and at no instant are more than m processors busy, taking the
// jobs in order of start (a job ends before one starting at its finish).
// The first instant of over-subscription ends that count: the job that
// brings it, and those that start after it, are placed nowhere. The report
// keeps the first violation by line (with options.all, every record's own
// violation, and the instant). The jobs that passed are drawn on the
// lowest-numbered processors free at their start.
Audit audit_swf_log(const TaskFile& tasks, LineReader& file, const AuditOptions& options);

}  // namespace tessivo
