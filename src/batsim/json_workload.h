#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "task_file/task_file.h"

namespace tessivo {

// Whether this build reads Batsim's JSON workloads (it needs nlohmann-json
// at build time).
bool reads_json_workloads();

// Whether `first_line` opens a JSON workload: its first byte that is not a
// blank is '{'. An SWF trace's first line never begins so.
bool opens_json_workload(std::string_view first_line);

// Reads a Batsim workload, the JSON text `text` (all of it): `nb_res` gives
// the machine, each of `jobs` a task of the table (its `id`, `subtime`,
// `res`, optional `walltime` and `profile`), and the `profiles` the jobs'
// durations where their type fixes one (`delay` and `DelayProfile`, through
// their `delay`). The table holds the jobs in their order, with whole
// seconds (rounded down; a duration the profile does not fix is -1), and
// `exact` their times to the microsecond. m is nb_res, n the largest id.
// Nothing, with the reason in `error`, for a text that is not such a
// workload.
std::optional<TaskFile> read_json_workload(std::string_view text, std::string& error);

}  // namespace tessivo
