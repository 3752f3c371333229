#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "audit/audit.h"
#include "io/report.h"
#include "task_file/task_file.h"

namespace tessivo {

// The columns of Batsim's jobs.csv, in its order.
inline constexpr std::string_view kJobsCsvHeader =
    "job_id,workload_name,profile,submission_time,requested_number_of_resources,requested_time,"
    "success,final_state,starting_time,execution_time,finish_time,waiting_time,turnaround_time,"
    "stretch,allocated_resources,consumed_energy,metadata\n";

// The name of a workload, from its task file's path: no folders, no
// compression extension, no last extension ("traces/KTH-SP2.swf.gz" gives
// "KTH-SP2").
std::string workload_name(std::string_view path);

// Writes a jobs table in Batsim's format: the header, then one row per line
// that passed, as the lines pass. A row's requested_time is, as Batsim
// means it, the walltime the job asked for: the record's requested time
// (SWF field 9) where it has one (above 0) and the trace was read with its
// details, else the run time.
class JobsCsv {
 public:
  JobsCsv(Report& out, std::string_view task_file_path);

  // The trace the rows' tasks come from, for their requested times; it
  // outlives the table.
  void start(const TaskFile& tasks) { tasks_ = &tasks; }

  // `processors` as the line lists them, in ranges of consecutive numbers.
  void row(const ScheduledTask& task, std::span<const ProcessorRange> processors);

 private:
  ExactTime requested_time(const ScheduledTask& task) const;

  Report& out_;
  const TaskFile* tasks_ = nullptr;
  std::string workload_;  // already a CSV field
  std::string resources_;  // reused for every row
};

}  // namespace tessivo
