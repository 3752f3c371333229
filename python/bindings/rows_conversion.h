#pragma once

#include <pybind11/pybind11.h>

#include "schedule/schedule_rows.h"

namespace tessivo::python {

// Python schedules as ScheduleRows, row k (counted from 1 in messages) being
// line k of a schedule file. Values are Python ints or numpy integers, of any
// size: one outside the 32-bit signed range is the row's field problem, as
// in a file. A row of the wrong shape or type raises ValueError or TypeError
// naming the row. All of them need the GIL.

// An iterable of (id, start, finish, processors) rows.
ScheduleRows rows_from_iterable(pybind11::handle rows);

// Columns of equal length: id, start and finish (numpy arrays or sequences),
// and one sequence of processors per row (as a DataFrame holds them).
ScheduleRows rows_from_columns(pybind11::handle id, pybind11::handle start, pybind11::handle finish,
                               pybind11::handle processors);

// Arrays id, start, finish of n integers, `offsets` of n + 1 and the
// processors of every row in one flat array: row k's are
// processors[offsets[k]:offsets[k + 1]]. Contiguous int32 processors are
// borrowed, not copied: `keep` then holds their array, which must outlive
// the rows.
ScheduleRows rows_from_arrays(pybind11::handle id, pybind11::handle start, pybind11::handle finish,
                              pybind11::handle offsets, pybind11::handle processors,
                              pybind11::object& keep);

}  // namespace tessivo::python
