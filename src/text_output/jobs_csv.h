#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "audit/audit.h"
#include "io/report.h"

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
// that passed, as the lines pass.
class JobsCsv {
 public:
  JobsCsv(Report& out, std::string_view task_file_path);

  // `processors` as the line lists them, in ranges of consecutive numbers.
  void row(const ScheduledTask& task, std::span<const ProcessorRange> processors);

 private:
  Report& out_;
  std::string workload_;  // already a CSV field
  std::string resources_;  // reused for every row
};

}  // namespace tessivo
