#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "run/schedule_result.h"

namespace tessivo::python {

// A schedule's result as Python reads it, converted from the C++ values
// themselves (a check's own, or a ScheduleResult read back): every number is
// the one the JSON document writes, of the Python type json.loads would
// give it (an int where the document writes a whole number, a float
// otherwise, None for null), without a document being written or parsed.

// The violations, a dict each with the keys of the JSON document's.
pybind11::list violations_list(const Audit& audit);
// The metrics, as the document's "metrics" object.
pybind11::dict metrics_dict(const Metrics& metrics);
// The format's notes: key -> ids (a list) or a count.
pybind11::dict notes_dict(const Audit& audit);
// Whole numbers as a numpy array of int32 when every one fits, else int64
// (a Batsim workload's times may be far beyond 32 bits).
pybind11::array whole_column(const std::vector<std::int64_t>& values);
// The per-task table as a dict of numpy arrays.
pybind11::dict task_columns_dict(const TaskColumns& columns);
// The comparison table as a dict of columns ("schedule", a column per
// metric, "best"): a column of numbers that are all whole is int64, else
// float64 with NaN where a schedule has no value; "best" names the columns
// where the row holds the best value, NaN for none (as pandas reads the
// CSV table).
pybind11::dict table_dict(const ComparisonTable& table);

// Writes `text` to `path` beside it and renamed into place, without the
// GIL; no input (`trace`, `schedules`) may be named: that raises
// ValueError, a file that cannot be written OSError.
void write_for_python(const std::string& path, const std::string& text, const std::string& trace,
                      const std::vector<std::optional<std::string>>& schedules);

// Binds ScheduleResult as tessivo._tessivo.ScheduleResult.
void bind_schedule_result(pybind11::module_& module);

}  // namespace tessivo::python
