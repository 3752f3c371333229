/*
 * Turns the C++ values of a checked schedule into Python dicts, lists and numpy arrays, and binds
 * ScheduleResult with the methods that hand them out. Times and doubles in the dicts pass through
 * text: a formatter writes the number and number_of_text reads it back, so the text decides
 * between int and float. The per-task and comparison columns are copied into numpy arrays instead,
 * with a dtype that can depend on the values or on the time precision. The dict builders need the
 * GIL; it is released only around writing, encoding and decoding, where no Python object is
 * created.
 */
#include "result_value.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <string>
#include <vector>

#include "audit/metric_table.h"
#include "check_result.h"
#include "io/fixed_point.h"
#include "io/text_format.h"

namespace py = pybind11;

namespace tessivo::python {

namespace {

// Whether the document writes `text`, a number, as a whole number: digits
// and a sign alone, no point, no exponent.
bool whole_text(const std::string& text) {
  // The empty text is refused by hand, as all_of holds for an empty range. "-12" passes; "1.5" and
  // "1e+21" fail on the point and on the 'e'.
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
}

// A number written as `text` by the document's own formatter, as the
// Python object json.loads gives for it: an int of any size, or a float.
py::object number_of_text(const std::string& text) {
  // PyLong_FromString takes any number of digits, so a value beyond 64 bits stays exact. Both
  // calls return a new reference, which reinterpret_steal takes over without counting it again.
  if (whole_text(text)) return py::reinterpret_steal<py::object>(PyLong_FromString(text.c_str(), nullptr, 10));
  return py::reinterpret_steal<py::object>(PyFloat_FromString(py::str(text).ptr()));
}

// A double as the document writes it: null (None) where it is not finite.
py::object number(double value) {
  if (!std::isfinite(value)) return py::none();
  return number_of_text(shortest_decimal(value));
}

// An empty optional is None. A floating value goes through number(), so a NaN held by the optional
// is None too; an integer needs no text and becomes an int directly.
template <class T>
py::object optional_number(const std::optional<T>& value) {
  if (!value) return py::none();
  if constexpr (std::is_floating_point_v<T>) {
    return number(*value);
  } else {
    return py::int_(*value);
  }
}

// A time in seconds as the document writes it.
py::object seconds(std::optional<ExactTime> time) {
  if (!time) return py::none();
  return number_of_text(seconds_text(*time));
}

// A missing figure is None, not a missing key, so these five keys are present for every
// distribution. metrics_dict may add one more to the dict it gets back.
py::dict distribution_dict(const Distribution& d) {
  py::dict out;
  out["mean"] = optional_number(d.mean);
  out["median"] = optional_number(d.median);
  out["p90"] = optional_number(d.p90);
  out["p99"] = optional_number(d.p99);
  out["max"] = optional_number(d.max);
  return out;
}

// Both means are plain doubles, so None appears here only for a value that is not finite.
py::dict user_means_dict(const UserMeans& means) {
  py::dict out;
  out["mean_of_means"] = number(means.mean_of_means);
  out["max_mean"] = number(means.max_mean);
  return out;
}

// No base object is given to array_t, so numpy copies the values and owns the copy. That lets
// callers pass a temporary or a local vector.
template <class T>
py::array_t<T> array_of(const std::vector<T>& values) {
  return py::array_t<T>(static_cast<py::ssize_t>(values.size()), values.data());
}

}  // namespace

py::array whole_column(const std::vector<std::int64_t>& values) {
  // One value outside the range widens the whole column: {1, 2147483647} is int32, {1, 2147483648}
  // is int64. An empty column counts as fitting and is int32.
  const bool fit = std::all_of(values.begin(), values.end(), [](std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
  });
  if (!fit) return array_of(values);
  return array_of(std::vector<std::int32_t>(values.begin(), values.end()));
}

namespace {

// A column of times: at whole-second precision, whole seconds (for a
// time's own column int32 when every one fits, else int64: a workload's
// times reach 10^12 s; `Whole` for a difference of times), else seconds as
// float64.
template <class Whole>
py::array time_column(const std::vector<ExactTime>& times, TimePrecision precision) {
  if (precision == TimePrecision::kWholeSeconds) {
    std::vector<std::int64_t> whole(times.size());
    for (std::size_t k = 0; k < times.size(); ++k) whole[k] = whole_seconds(times[k]);
    // `Whole` as int32 is a request to choose by value, not a promise: a time of 3000000000 s
    // makes the column int64. With int64 the dtype is fixed, so waits of {0, 5} are int64 as well.
    if constexpr (std::is_same_v<Whole, std::int32_t>) {
      return whole_column(whole);
    } else {
      return array_of(whole);
    }
  }
  std::vector<double> values(times.size());
  for (std::size_t k = 0; k < times.size(); ++k) {
    values[k] = to_seconds(times[k]);
  }
  return array_of(values);
}

}  // namespace

py::list violations_list(const Audit& audit) {
  py::list out;
  for (const LineViolation& line : audit.violations) {
    py::dict entry;
    entry["line"] = line.line();
    entry["task"] = optional_number(line.task());
    entry["message"] = line.message;
    entry["kind"] = violation_kind_name(line.kind());
    // The first callback takes the times, where an absent one becomes None, the second the plain
    // integers. Both write into the same entry, so a key equal to one of the four set above would
    // replace it.
    for_each_violation_key(
        line, [&](const char* name, std::optional<ExactTime> time) { entry[name] = seconds(time); },
        [&](const char* name, std::int64_t value) { entry[name] = value; });
    out.append(entry);
  }
  return out;
}

py::dict metrics_dict(const Metrics& metrics) {
  py::dict out;
  // A Python dict keeps the order of insertion, so the metrics come out in the order of their
  // definitions, with "users" set after them.
  for (const MetricDefinition& metric : metric_definitions()) {
    const py::str key(std::string(metric.key));
    if (metric.shape == MetricShape::kDistribution) {
      py::dict d = distribution_dict(metric_distribution(metrics, metric.id));
      // Some distributions carry one figure more, under a key of its own. A count takes precedence
      // over the number and stays an int; the test asks whether it is present, so a count of 0 is
      // kept.
      if (const std::optional<DistributionExtra> extra = distribution_extra(metrics, metric.id)) {
        d[py::str(std::string(extra->key))] = extra->count ? py::object(py::int_(*extra->count)) : number(extra->number);
      }
      out[key] = d;
      continue;
    }
    const MetricValue value = metric_value(metrics, metric.id);
    switch (value.kind) {
      case MetricValue::Kind::kNone: out[key] = py::none(); break;
      case MetricValue::Kind::kExact:
        // The text is made from the ticks, not from a double, so a whole result beyond 2^53 is not
        // rounded on its way to a Python int.
        out[key] = number_of_text(fixed_point_text(value.ticks, value.ticks_per_second));
        break;
      case MetricValue::Kind::kRatio: out[key] = number(value.ratio); break;
    }
  }
  // The key is set in both cases, so Python code can test for None without first asking whether
  // the key exists.
  if (metrics.users) {
    py::dict users;
    users["count"] = metrics.users->count;
    users["wait"] = user_means_dict(metrics.users->wait);
    users["bounded_slowdown"] = user_means_dict(metrics.users->bounded_slowdown);
    out["users"] = users;
  } else {
    out["users"] = py::none();
  }
  return out;
}

py::dict notes_dict(const Audit& audit) {
  py::dict out;
  // `lists_tasks` alone decides whether a note yields its ids or its count. Should two notes share
  // a key, the later one stands.
  for (const FormatNote& note : audit.notes) {
    if (note.lists_tasks) {
      out[py::str(note.key)] = py::cast(note.tasks);
    } else {
      out[py::str(note.key)] = note.count;
    }
  }
  return out;
}

// The dtype is settled column by column, so `submit` can be int32 while `finish` of the same table
// is int64. `wait` and `turnaround` do not vary with their size, and columns passed straight to
// array_of keep the type they are stored in. At a precision other than whole seconds the time
// columns are all float64.
py::dict task_columns_dict(const TaskColumns& columns) {
  py::dict table;
  const TimePrecision precision = columns.precision;
  table["id"] = array_of(columns.id);
  table["user"] = array_of(columns.user);
  table["submit"] = time_column<std::int32_t>(columns.submit, precision);
  table["start"] = time_column<std::int32_t>(columns.start, precision);
  table["finish"] = time_column<std::int32_t>(columns.finish, precision);
  table["run"] = time_column<std::int32_t>(columns.run, precision);
  table["width"] = array_of(columns.width);
  table["requested"] = whole_column(columns.requested);
  table["estimate"] = whole_column(columns.estimate);
  table["wait"] = time_column<std::int64_t>(columns.wait, precision);
  table["turnaround"] = time_column<std::int64_t>(columns.turnaround, precision);
  table["slowdown"] = array_of(columns.slowdown);
  table["bounded_slowdown"] = array_of(columns.bounded_slowdown);
  return table;
}

py::dict table_dict(const ComparisonTable& table) {
  py::dict out;
  out[kLabelColumn] = py::cast(table.labels);
  // The labels set the number of rows. `values` is indexed by row, then by column, so it must hold
  // a row for each label and a cell for each entry of `numbers`.
  const std::size_t rows = table.labels.size();
  for (std::size_t c = 0; c < table.numbers.size(); ++c) {
    // One missing value or one 2.5 turns the column to float64, since int64 has no NaN to stand
    // for a gap. With no rows the flag stays true and the column is an empty int64 array.
    bool whole = true;
    for (std::size_t r = 0; r < rows; ++r) {
      const std::optional<double>& value = table.values[r][c];
      // Whole as the CSV writes it, and within int64 (to_chars writes up to
      // about 10^21 without an exponent).
      if (!value || std::fabs(*value) >= 0x1p63 || !whole_text(shortest_decimal(*value))) whole = false;
    }
    if (whole) {
      std::vector<std::int64_t> values;
      // The scan above has shown that each cell holds a value of magnitude below 2^63; without
      // that, the dereference and the cast could both be undefined.
      for (std::size_t r = 0; r < rows; ++r) values.push_back(static_cast<std::int64_t>(*table.values[r][c]));
      out[py::str(table.numbers[c].key())] = array_of(values);
    } else {
      std::vector<double> values;
      for (std::size_t r = 0; r < rows; ++r) {
        values.push_back(table.values[r][c].value_or(std::numeric_limits<double>::quiet_NaN()));
      }
      out[py::str(table.numbers[c].key())] = array_of(values);
    }
  }
  // A list, not a numpy array, because its cells are strings or a float NaN.
  py::list best;
  for (std::size_t r = 0; r < rows; ++r) {
    const std::string keys = best_columns(table, r);
    // No best value: NaN, as pandas reads an empty cell of the CSV table.
    const double none = std::numeric_limits<double>::quiet_NaN();
    best.append(keys.empty() ? py::object(py::float_(none)) : py::object(py::str(keys)));
  }
  out["best"] = best;
  return out;
}

void write_for_python(const std::string& path, const std::string& text, const std::string& trace,
                      const std::vector<std::optional<std::string>>& schedules) {
  // The release is scoped inside the try block, so unwinding takes the GIL back before the handler
  // runs. PyErr_SetString may only be called with the GIL held.
  try {
    py::gil_scoped_release release;
    write_document(path, text, trace, schedules);
  } catch (const std::runtime_error& failure) {  // std::invalid_argument, a clash, becomes ValueError
    // std::system_error and std::filesystem::filesystem_error derive from std::runtime_error, so
    // they arrive here too and become OSError.
    PyErr_SetString(PyExc_OSError, failure.what());
    throw py::error_already_set();
  }
}

void bind_schedule_result(py::module_& module) {
  using Held = std::shared_ptr<ScheduleResult>;
  // Derived from ValueError, so Python code that catches ValueError also catches a result that
  // cannot be decoded.
  py::register_exception<ResultFormatError>(module, "ResultFormatError", PyExc_ValueError);
  // The shared_ptr holder lets from_bytes hand over what make_shared built, and lets results_table
  // receive the results as shared pointers without copying them.
  py::class_<ScheduleResult, Held>(module, "ScheduleResult")
      .def_property_readonly("verdict", [](const ScheduleResult& r) { return verdict_name(r.schedule.audit.verdict); })
      .def_property_readonly("message", [](const ScheduleResult& r) { return r.schedule.audit.message; })
      .def_property_readonly("lines_read", [](const ScheduleResult& r) { return r.schedule.audit.lines_read; })
      .def_property_readonly("trace", [](const ScheduleResult& r) { return r.trace; })
      .def_property_readonly("label", [](const ScheduleResult& r) { return r.schedule.label; })
      .def_property_readonly("missing_tasks", [](const ScheduleResult& r) { return r.schedule.audit.missing_tasks; })
      .def("violations", [](const ScheduleResult& r) { return violations_list(r.schedule.audit); })
      .def("metrics", [](const ScheduleResult& r) { return metrics_dict(r.schedule.metrics); })
      .def("notes", [](const ScheduleResult& r) { return notes_dict(r.schedule.audit); })
      .def("task_columns", [](const ScheduleResult& r) { return task_columns_dict(r.tasks); })
      .def("to_json", [](const ScheduleResult& r) {
        // The caller's argument keeps the result alive meanwhile. The release ends with the
        // lambda, so pybind11 holds the GIL again when it converts the returned string.
        py::gil_scoped_release release;
        return result_json(r);
      })
      .def("to_bytes", [](const ScheduleResult& r) {
        // Declared outside the inner block, as the bytes object can be built only once that block
        // has ended and the GIL is held again.
        std::string bytes;
        {
          py::gil_scoped_release release;
          bytes = encode_result(r);
        }
        return py::bytes(bytes);
      })
      .def_static("from_bytes", [](const py::bytes& data) {
        // The view points into the bytes object, which the argument keeps alive and which is
        // immutable, so it can be read without the GIL. Taking the view is a Python call and must
        // come before the release.
        const std::string_view bytes = data;
        py::gil_scoped_release release;
        return std::make_shared<ScheduleResult>(decode_result(bytes));
      })
      .def("write_json", [](const ScheduleResult& r, const std::string& path) {
        // Neither the trace nor the schedule's file may be replaced.
        write_for_python(path, result_json(r), r.trace, {r.schedule.file});
      })
      .def("__eq__", [](const ScheduleResult& a, const ScheduleResult& b) { return a == b; });
  module.def("results_table", [](const std::vector<Held>& results, const std::vector<std::string>& labels) {
    // Labels and results pair up by position. pybind11 turns std::invalid_argument into
    // ValueError.
    if (labels.size() != results.size()) throw std::invalid_argument("one label per result");
    // Borrowed pointers: `results` owns the values and lives until the table has been converted.
    std::vector<const ScheduleResult*> values;
    for (const Held& result : results) values.push_back(result.get());
    return table_dict(results_table(values, labels));
  }, py::arg("results"), py::arg("labels"));
}

}  // namespace tessivo::python
