#include "rows_conversion.h"

#include <pybind11/numpy.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace py = pybind11;

namespace tessivo::python {

namespace {

constexpr std::int64_t kHeadFields = 3;

// The name of a row's field in messages: 1 id, 2 start, 3 finish, 3 + k the
// k-th processor.
std::string field_name(std::int64_t field) {
  switch (field) {
    case 1: return "id";
    case 2: return "start";
    case 3: return "finish";
    default: return "processor " + std::to_string(field - kHeadFields);
  }
}

std::string row_prefix(std::int64_t row) { return "row " + std::to_string(row + 1) + ": "; }

std::string type_name(PyObject* object) { return Py_TYPE(object)->tp_name; }

// Gathers rows, keeping each value out of the 32-bit range as its row's
// field problem.
class RowsBuilder {
 public:
  // A value of field 1, 2 or 3 of the next row of that column.
  void head(std::int64_t row, std::int64_t field, std::int64_t value, bool overflow) {
    std::vector<std::int32_t>& column = field == 1 ? rows_.id : field == 2 ? rows_.start : rows_.finish;
    column.push_back(in_range(row, field, value, overflow));
  }
  void processor(std::int64_t row, std::int64_t k, std::int64_t value, bool overflow) {
    rows_.processors.push_back(in_range(row, kHeadFields + k, value, overflow));
  }
  void end_row() { rows_.offsets.push_back(static_cast<std::int64_t>(rows_.processors.size())); }

  ScheduleRows finish() {
    rows_.settle();
    return std::move(rows_);
  }

 private:
  std::int32_t in_range(std::int64_t row, std::int64_t field, std::int64_t value, bool overflow) {
    if (overflow || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
      rows_.mark_out_of_range(row, field);
      return 0;
    }
    return static_cast<std::int32_t>(value);
  }

  ScheduleRows rows_;
};

// A Python int, a numpy integer or anything else that is an integer
// (__index__); not a bool, not a float. `overflow` is set for a value
// beyond 64 bits.
std::int64_t integer_value(PyObject* object, std::int64_t row, std::int64_t field, bool& overflow) {
  overflow = false;
  if (PyBool_Check(object) || PyFloat_Check(object) || !PyIndex_Check(object)) {
    throw py::type_error(row_prefix(row) + field_name(field) + " is a " + type_name(object) +
                         ", not an int");
  }
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(object));
  if (!index) throw py::error_already_set();
  int over = 0;
  const long long value = PyLong_AsLongLongAndOverflow(index.ptr(), &over);
  if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
  overflow = over != 0;
  return value;
}

// A numpy array of integers as int64 values, with those beyond int64 (from
// uint64) flagged; nothing when `object` is not such an array.
struct IntegerArray {
  std::vector<std::int64_t> values;
  std::vector<bool> overflow;  // empty unless some value is beyond int64
};

bool is_integer_array(py::handle object) {
  if (!py::isinstance<py::array>(object)) return false;
  const char kind = py::reinterpret_borrow<py::array>(object).dtype().kind();
  return kind == 'i' || kind == 'u';
}

IntegerArray integer_array(py::handle object) {
  const py::array array = py::reinterpret_borrow<py::array>(object);
  IntegerArray result;
  if (array.ndim() != 1) throw py::value_error("expected a one-dimensional array");
  const py::ssize_t size = array.shape(0);
  result.values.resize(static_cast<std::size_t>(size));
  if (array.dtype().kind() == 'u' && array.dtype().itemsize() == 8) {
    const auto unsigned_values = py::array_t<std::uint64_t, py::array::forcecast>::ensure(array);
    const auto view = unsigned_values.unchecked<1>();
    for (py::ssize_t k = 0; k < size; ++k) {
      const std::uint64_t value = view(k);
      if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        result.overflow.resize(static_cast<std::size_t>(size), false);
        result.overflow[static_cast<std::size_t>(k)] = true;
      } else {
        result.values[static_cast<std::size_t>(k)] = static_cast<std::int64_t>(value);
      }
    }
    return result;
  }
  const auto values = py::array_t<std::int64_t, py::array::forcecast>::ensure(array);
  const auto view = values.unchecked<1>();
  for (py::ssize_t k = 0; k < size; ++k) result.values[static_cast<std::size_t>(k)] = view(k);
  return result;
}

bool flagged(const IntegerArray& array, std::size_t k) {
  return !array.overflow.empty() && array.overflow[k];
}

// The processors of a row, in its order.
void add_processors(RowsBuilder& builder, std::int64_t row, py::handle processors) {
  PyObject* object = processors.ptr();
  if (is_integer_array(processors)) {
    const py::array array = py::reinterpret_borrow<py::array>(processors);
    if (array.ndim() != 1) {
      throw py::value_error(row_prefix(row) + "processors is an array of " +
                            std::to_string(array.ndim()) + " dimensions, not 1");
    }
    const IntegerArray values = integer_array(processors);
    for (std::size_t k = 0; k < values.values.size(); ++k) {
      builder.processor(row, static_cast<std::int64_t>(k) + 1, values.values[k], flagged(values, k));
    }
    builder.end_row();
    return;
  }
  if (PyIndex_Check(object) || PyFloat_Check(object) || PyUnicode_Check(object) ||
      PyBytes_Check(object) || PyDict_Check(object)) {
    throw py::type_error(row_prefix(row) + "processors is a " + type_name(object) +
                         ", not a sequence of ints");
  }
  py::object sequence = py::reinterpret_steal<py::object>(
      PySequence_Fast(object, "processors is not a sequence"));
  if (!sequence) {
    PyErr_Clear();
    throw py::type_error(row_prefix(row) + "processors is a " + type_name(object) +
                         ", not a sequence of ints");
  }
  const Py_ssize_t size = PySequence_Fast_GET_SIZE(sequence.ptr());
  PyObject** items = PySequence_Fast_ITEMS(sequence.ptr());
  for (Py_ssize_t k = 0; k < size; ++k) {
    bool overflow = false;
    const std::int64_t value = integer_value(items[k], row, kHeadFields + k + 1, overflow);
    builder.processor(row, k + 1, value, overflow);
  }
  builder.end_row();
}

// A column of integers: a numpy integer array at once, anything else item
// by item. `size` is the rows expected, or -1 to take the column's.
void add_head_column(RowsBuilder& builder, std::int64_t field, py::handle column, std::int64_t size) {
  if (is_integer_array(column)) {
    const IntegerArray values = integer_array(column);
    if (static_cast<std::int64_t>(values.values.size()) != size) {
      throw py::value_error(field_name(field) + " holds " + std::to_string(values.values.size()) +
                            " values for " + std::to_string(size) + " rows");
    }
    for (std::size_t k = 0; k < values.values.size(); ++k) {
      builder.head(static_cast<std::int64_t>(k), field, values.values[k], flagged(values, k));
    }
    return;
  }
  std::int64_t row = 0;
  for (py::handle item : column) {
    if (row == size) break;
    bool overflow = false;
    const std::int64_t value = integer_value(item.ptr(), row, field, overflow);
    builder.head(row, field, value, overflow);
    ++row;
  }
  if (row != size) {
    throw py::value_error(field_name(field) + " holds " + std::to_string(row) + " values for " +
                          std::to_string(size) + " rows");
  }
}

std::int64_t length_of(py::handle column, const char* name) {
  const Py_ssize_t size = PyObject_Length(column.ptr());
  if (size < 0) {
    PyErr_Clear();
    throw py::type_error(std::string(name) + " is a " + type_name(column.ptr()) + ", not a sequence");
  }
  return size;
}

}  // namespace

ScheduleRows rows_from_iterable(py::handle rows) {
  RowsBuilder builder;
  std::int64_t row = 0;
  for (py::handle item : rows) {
    PyObject* object = item.ptr();
    if (PyUnicode_Check(object) || PyBytes_Check(object) || !PySequence_Check(object)) {
      throw py::type_error(row_prefix(row) + "a " + type_name(object) +
                           ", not a sequence (id, start, finish, processors)");
    }
    py::object fields = py::reinterpret_steal<py::object>(PySequence_Fast(object, ""));
    if (!fields) throw py::error_already_set();
    const Py_ssize_t size = PySequence_Fast_GET_SIZE(fields.ptr());
    if (size != 4) {
      throw py::value_error(row_prefix(row) + std::to_string(size) +
                            " values, not 4 (id, start, finish, processors)");
    }
    PyObject** values = PySequence_Fast_ITEMS(fields.ptr());
    for (std::int64_t field = 1; field <= kHeadFields; ++field) {
      bool overflow = false;
      const std::int64_t value = integer_value(values[field - 1], row, field, overflow);
      builder.head(row, field, value, overflow);
    }
    add_processors(builder, row, values[3]);
    ++row;
  }
  return builder.finish();
}

ScheduleRows rows_from_columns(py::handle id, py::handle start, py::handle finish, py::handle processors) {
  const std::int64_t size = length_of(id, "id");
  RowsBuilder builder;
  add_head_column(builder, 1, id, size);
  add_head_column(builder, 2, start, size);
  add_head_column(builder, 3, finish, size);
  std::int64_t row = 0;
  for (py::handle cell : processors) {
    if (row == size) break;
    add_processors(builder, row, cell);
    ++row;
  }
  if (row != size) {
    throw py::value_error("processors holds " + std::to_string(row) + " values for " +
                          std::to_string(size) + " rows");
  }
  return builder.finish();
}

ScheduleRows rows_from_arrays(py::handle id, py::handle start, py::handle finish, py::handle offsets,
                              py::handle processors) {
  const py::module_ numpy = py::module_::import("numpy");
  auto as_integers = [&](py::handle object, const char* name) {
    const py::object array = numpy.attr("asarray")(object);
    if (!is_integer_array(array)) {
      throw py::type_error(std::string(name) + " is an array of " +
                           py::str(array.attr("dtype")).cast<std::string>() + ", not of integers");
    }
    if (py::reinterpret_borrow<py::array>(array).ndim() != 1) {
      throw py::value_error(std::string(name) + " is not a one-dimensional array");
    }
    return integer_array(array);
  };
  const IntegerArray ids = as_integers(id, "id");
  const IntegerArray starts = as_integers(start, "start");
  const IntegerArray finishes = as_integers(finish, "finish");
  const IntegerArray bounds = as_integers(offsets, "offsets");
  const IntegerArray numbers = as_integers(processors, "processors");
  const std::size_t size = ids.values.size();
  if (starts.values.size() != size || finishes.values.size() != size) {
    throw py::value_error("id, start and finish hold " + std::to_string(size) + ", " +
                          std::to_string(starts.values.size()) + " and " +
                          std::to_string(finishes.values.size()) + " values: they must be as many");
  }
  if (bounds.values.size() != size + 1 || !bounds.overflow.empty() || bounds.values.front() != 0 ||
      bounds.values.back() != static_cast<std::int64_t>(numbers.values.size())) {
    throw py::value_error("offsets must hold one more value than id (" + std::to_string(size + 1) +
                          "), begin with 0 and end with the length of processors (" +
                          std::to_string(numbers.values.size()) + ")");
  }
  RowsBuilder builder;
  for (std::size_t k = 0; k < size; ++k) {
    const auto row = static_cast<std::int64_t>(k);
    builder.head(row, 1, ids.values[k], flagged(ids, k));
    builder.head(row, 2, starts.values[k], flagged(starts, k));
    builder.head(row, 3, finishes.values[k], flagged(finishes, k));
    const std::int64_t begin = bounds.values[k];
    const std::int64_t end = bounds.values[k + 1];
    if (end < begin) {
      throw py::value_error(row_prefix(row) + "offsets decrease, from " + std::to_string(begin) +
                            " to " + std::to_string(end));
    }
    for (std::int64_t at = begin; at < end; ++at) {
      const auto place = static_cast<std::size_t>(at);
      builder.processor(row, at - begin + 1, numbers.values[place], flagged(numbers, place));
    }
    builder.end_row();
  }
  return builder.finish();
}

}  // namespace tessivo::python
