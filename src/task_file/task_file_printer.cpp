/*
 * Turns each event of the task-file reader into one line of the report, as the calls come; the
 * figures are the reader's, and no state is kept between events.
 */
#include "task_file/task_file_printer.h"

namespace tessivo {

void TaskFilePrinter::processor_counts_differ(std::int32_t max_nodes, std::int32_t max_procs,
                                              std::int32_t m) {
  out_ << "Warning: MaxNodes=" << max_nodes << " different than MaxProcs=" << max_procs
       << " choosing " << m << " as processor number\n";
}

// With MaxRecords 90 and MaxJobs 100, the line ends by choosing 90.
void TaskFilePrinter::task_counts_differ(std::int32_t max_records, std::int32_t max_jobs,
                                         std::int32_t n) {
  out_ << "Warning: MaxRecords=" << max_records << " different than MaxJobs=" << max_jobs
       << " choosing " << n << " as task number\n";
}

// A field that the line lacked prints what the record held before, such as -1 for p_j.
void TaskFilePrinter::record_skipped(const TaskRecord& record, std::int64_t skipped) {
  out_ << "skipping " << skipped << " id:" << record.id << " r_j:" << record.ready
       << " p_j:" << record.duration << " size_j:" << record.width << "\n";
}

// The id is that of the last record line, even a skipped one, and need not be the largest: 1, 5, 3
// gives 3.
void TaskFilePrinter::ended_early(std::int32_t n) {
  out_ << "Warning: a task with id==MaxJobs/MaxRecords not found. Reducing task number to the "
          "last id found: "
       << n << "\n";
}

// Skipped records are outside the total: 10 accepted, 3 of zero time, print 7 nonzero whatever was
// skipped.
void TaskFilePrinter::records_read(std::int32_t n, const RecordCounts& counts) {
  out_ << "read up to task id: " << n << " total tasks: " << counts.accepted
       << " zero processing time tasks: " << counts.zero_time
       << " nonzero tasks: " << counts.accepted - counts.zero_time
       << " skipped: " << counts.skipped << "\n";
}

void TaskFilePrinter::refused(const TaskFileProblem& problem) {
  write_task_file_problem(out_, problem);
}

}  // namespace tessivo
