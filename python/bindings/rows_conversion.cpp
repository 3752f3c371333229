/*
 * Builds ScheduleRows from three forms of Python input: an iterable of four-field rows, four
 * columns, or five arrays in which offsets cut one flat processor array into rows. All three feed
 * a RowsBuilder, which appends head values and processors, records where each row's processors
 * end, and gives up the rows in finish(). A wrong type or shape raises at once, while an integer
 * outside 32 bits is only marked on its row and the conversion goes on. Contiguous int32
 * processors given as a flat array are borrowed, not copied, so the array handed back in `keep`
 * must outlive the rows.
 */
#include "rows_conversion.h"

#include <pybind11/numpy.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace py = pybind11;

namespace tessivo::python {

namespace {

// The fields ahead of the processors in a row. Field numbers count from 1, as do the processors,
// so adding this to a processor's place gives its field number.
constexpr std::int64_t kHeadFields = 3;

// The name of a row's field in messages: 1 id, 2 start, 3 finish, 3 + k the
// k-th processor.
std::string field_name(std::int64_t field) {
  // Field 5 is named "processor 2", as 5 - 3 = 2.
  switch (field) {
    case 1: return "id";
    case 2: return "start";
    case 3: return "finish";
    default: return "processor " + std::to_string(field - kHeadFields);
  }
}

// Rows count from 0 in the code and from 1 in messages: row 0 reads "row 1: ".
std::string row_prefix(std::int64_t row) { return "row " + std::to_string(row + 1) + ": "; }

// "a float", "an int": the object's type with its article.
std::string type_name(PyObject* object) {
  // tp_name can carry a module, as in "a numpy.ndarray". The article goes by the first letter
  // alone, and only by lower-case vowels.
  const std::string name = Py_TYPE(object)->tp_name;
  return (std::string_view("aeiou").find(name.front()) != std::string_view::npos ? "an " : "a ") + name;
}

// Gathers rows, keeping each value out of the 32-bit range as its row's
// field problem.
class RowsBuilder {
 public:
  // A value of field 1, 2 or 3 of the next row of that column.
  void head(std::int64_t row, std::int64_t field, std::int64_t value, bool overflow) {
    // The value goes to the end of its column; `row` serves only to mark a problem. Callers must
    // therefore pass the rows of a column in order and without gaps, but may fill one column
    // completely before the next.
    std::vector<std::int32_t>& column = field == 1 ? rows_.id : field == 2 ? rows_.start : rows_.finish;
    column.push_back(in_range(row, field, value, overflow));
  }
  // `k` counts from 1, which makes the first processor field 4. The row stays open until end_row
  // is called.
  void processor(std::int64_t row, std::int64_t k, std::int64_t value, bool overflow) {
    rows_.processors.push_back(in_range(row, kHeadFields + k, value, overflow));
  }
  // Makes room without adding anything. Only rows_from_arrays knows the sizes beforehand and calls
  // it; the other two entry points let the vectors grow.
  void reserve(std::size_t rows, std::size_t processors) {
    rows_.id.reserve(rows);
    rows_.start.reserve(rows);
    rows_.finish.reserve(rows);
    rows_.offsets.reserve(rows + 1);
    rows_.processors.reserve(processors);
  }
  // The row ends where the processors gathered so far end. Rows of 2, 0 and 3 processors push 2, 2
  // and 5, so a row without processors repeats the offset before it.
  void end_row() { rows_.offsets.push_back(static_cast<std::int64_t>(rows_.processors.size())); }
  // Every row's processors at once, borrowed, when they need no check:
  // then each row ends at its offset into them.
  void borrow_processors(const std::int32_t* values, std::size_t count) {
    // The span holds no reference to the array, so the caller must keep that memory alive for as
    // long as the rows use it.
    rows_.borrowed_processors = std::span<const std::int32_t>(values, count);
  }
  // Takes the place of end_row when the processors are borrowed: the builder's own vector is then
  // empty, and its size would give 0 for every row.
  void end_row_at(std::int64_t offset) { rows_.offsets.push_back(offset); }

  // The last call on a builder, since it leaves rows_ moved from. settle() has to come before the
  // move and after the last value, mark and offset.
  ScheduleRows finish() {
    rows_.settle();
    return std::move(rows_);
  }

 private:
  std::int32_t in_range(std::int64_t row, std::int64_t field, std::int64_t value, bool overflow) {
    // `overflow` needs its own test: the value that comes with it is -1 from a Python int and 0
    // from an array, and either would pass the range check. The 0 returned for a bad value keeps
    // columns and offsets at their length, so later values stay with their rows; the mark tells it
    // from a real 0.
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
  // A bool has __index__, so without a test of its own True would be taken as 1.
  if (PyBool_Check(object) || PyFloat_Check(object) || !PyIndex_Check(object)) {
    throw py::type_error(row_prefix(row) + field_name(field) + " is " + type_name(object) +
                         ", not an int");
  }
  // An __index__ method can itself raise; that Python error is passed on unchanged.
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(object));
  if (!index) throw py::error_already_set();
  int over = 0;
  const long long value = PyLong_AsLongLongAndOverflow(index.ptr(), &over);
  // -1 is a legal value as well as the sign of an error, so the error indicator decides. A value
  // beyond 64 bits also gives -1, but sets `over` and no Python error.
  if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
  overflow = over != 0;
  return value;
}

bool is_integer_array(py::handle object) {
  if (!py::isinstance<py::array>(object)) return false;
  // 'i' is a signed and 'u' an unsigned integer. Arrays of bool ('b'), float ('f') and object
  // ('O') have other kinds and get false.
  const char kind = py::reinterpret_borrow<py::array>(object).dtype().kind();
  return kind == 'i' || kind == 'u';
}

// The values of a one-dimensional numpy integer array, read in its own
// type without a copy: at(k) is value k as int64, with `overflow` set for
// a uint64 beyond int64.
class IntegerArray {
 public:
  // The caller must have asked is_integer_array first. Only the number of dimensions is checked
  // here, and at() would read the bytes of a float array as integers.
  explicit IntegerArray(py::handle object) : array_(py::reinterpret_borrow<py::array>(object)) {
    if (array_.ndim() != 1) throw py::value_error("expected a one-dimensional array");
    const py::dtype type = array_.dtype();
    unsigned_ = type.kind() == 'u';
    size_ = static_cast<std::size_t>(array_.shape(0));
    item_ = static_cast<std::size_t>(type.itemsize());
    // In bytes and signed: for int32 a reversed view a[::-1] has -4, with the data pointer at its
    // first element.
    stride_ = array_.strides(0);
    data_ = static_cast<const char*>(array_.data());
  }

  std::size_t size() const { return size_; }
  const py::array& array() const { return array_; }
  // The values, when they are contiguous int32: they need neither a
  // conversion nor a check. Null otherwise.
  const std::int32_t* int32_data() const {
    // An int32 view such as a[::2] has a stride of 8, so it gets null and is read through at().
    return !unsigned_ && item_ == 4 && stride_ == 4 ? reinterpret_cast<const std::int32_t*>(data_) : nullptr;
  }

  // `k` must be below size(), which is not checked here. `overflow` is rewritten by each call, so
  // one variable can serve many calls if it is read before the next.
  std::int64_t at(std::size_t k, bool& overflow) const {
    const char* p = data_ + static_cast<py::ssize_t>(k) * stride_;
    overflow = false;
    switch (item_) {
      case 1: return unsigned_ ? std::int64_t{load<std::uint8_t>(p)} : std::int64_t{load<std::int8_t>(p)};
      case 2: return unsigned_ ? std::int64_t{load<std::uint16_t>(p)} : std::int64_t{load<std::int16_t>(p)};
      case 4: return unsigned_ ? std::int64_t{load<std::uint32_t>(p)} : std::int64_t{load<std::int32_t>(p)};
      // Items of 8 bytes. Only the unsigned ones can exceed int64: 2^63 sets `overflow` and
      // returns 0, 2^63 - 1 is returned as it is.
      default: {
        if (!unsigned_) return load<std::int64_t>(p);
        const std::uint64_t value = load<std::uint64_t>(p);
        overflow = value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        return overflow ? 0 : static_cast<std::int64_t>(value);
      }
    }
  }

 private:
  template <class T>
  static T load(const char* p) {
    // Copied byte by byte because a numpy view may hold its items at unaligned addresses, where
    // reading through a pointer to T would be undefined.
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
  }

  py::array array_;  // keeps the data alive
  bool unsigned_ = false;
  std::size_t size_ = 0;
  std::size_t item_ = 8;
  py::ssize_t stride_ = 0;
  const char* data_ = nullptr;
};

// The processors of a row, in its order.
void add_processors(RowsBuilder& builder, std::int64_t row, py::handle processors) {
  PyObject* object = processors.ptr();
  // The quick path for integer arrays, which reads the values without making a Python object of
  // each.
  if (is_integer_array(processors)) {
    const py::array array = py::reinterpret_borrow<py::array>(processors);
    // The constructor of IntegerArray refuses such an array as well, but its message could not
    // name the row.
    if (array.ndim() != 1) {
      throw py::value_error(row_prefix(row) + "processors is an array of " +
                            std::to_string(array.ndim()) + " dimensions, not 1");
    }
    const IntegerArray values(processors);
    for (std::size_t k = 0; k < values.size(); ++k) {
      bool overflow = false;
      const std::int64_t value = values.at(k, overflow);
      builder.processor(row, static_cast<std::int64_t>(k) + 1, value, overflow);
    }
    builder.end_row();
    return;
  }
  // The ndarray type has __index__, so arrays are exempt from the first test; one that is not of
  // integers is read item by item below. Strings, bytes and dicts can be iterated, and
  // PySequence_Fast would take their characters, byte values or keys for processors.
  if ((PyIndex_Check(object) && !py::isinstance<py::array>(processors)) || PyFloat_Check(object) || PyUnicode_Check(object) ||
      PyBytes_Check(object) || PyDict_Check(object)) {
    throw py::type_error(row_prefix(row) + "processors is " + type_name(object) +
                         ", not a sequence of ints");
  }
  // A list or tuple comes back as itself; anything else that can be iterated, such as a set or a
  // generator, is first gathered into a new list.
  py::object sequence = py::reinterpret_steal<py::object>(
      PySequence_Fast(object, "processors is not a sequence"));
  if (!sequence) {
    // Whatever Python raised, even from within the iteration, gives way to a message that names
    // the row.
    PyErr_Clear();
    throw py::type_error(row_prefix(row) + "processors is " + type_name(object) +
                         ", not a sequence of ints");
  }
  const Py_ssize_t size = PySequence_Fast_GET_SIZE(sequence.ptr());
  // The items are borrowed from `sequence`, which must stay in scope until the loop ends.
  PyObject** items = PySequence_Fast_ITEMS(sequence.ptr());
  for (Py_ssize_t k = 0; k < size; ++k) {
    bool overflow = false;
    const std::int64_t value = integer_value(items[k], row, kHeadFields + k + 1, overflow);
    builder.processor(row, k + 1, value, overflow);
  }
  // An empty sequence gets here too and closes a row without processors.
  builder.end_row();
}

// A column of integers: a numpy integer array at once, anything else item
// by item. `size` is the rows expected, or -1 to take the column's.
void add_head_column(RowsBuilder& builder, std::int64_t field, py::handle column, std::int64_t size) {
  // An array's length is compared before its first value is appended. A float array does not take
  // this path: its items reach integer_value, which refuses the first one by its type.
  if (is_integer_array(column)) {
    const IntegerArray values(column);
    if (static_cast<std::int64_t>(values.size()) != size) {
      throw py::value_error(field_name(field) + " holds " + std::to_string(values.size()) +
                            " values for " + std::to_string(size) + " rows");
    }
    for (std::size_t k = 0; k < values.size(); ++k) {
      bool overflow = false;
      const std::int64_t value = values.at(k, overflow);
      builder.head(static_cast<std::int64_t>(k), field, value, overflow);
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

// The length of `id` sets the number of rows for the other columns, so it is needed before any
// value is read. A generator has no len() and is refused here.
std::int64_t length_of(py::handle column, const char* name) {
  const Py_ssize_t size = PyObject_Length(column.ptr());
  if (size < 0) {
    PyErr_Clear();
    throw py::type_error(std::string(name) + " is " + type_name(column.ptr()) + ", not a sequence");
  }
  return size;
}

}  // namespace

ScheduleRows rows_from_iterable(py::handle rows) {
  RowsBuilder builder;
  std::int64_t row = 0;
  for (py::handle item : rows) {
    PyObject* object = item.ptr();
    // A str or bytes object is a sequence to Python, and one of length 4 would pass the size check
    // further down. A set or a generator is no sequence and is refused as well.
    if (PyUnicode_Check(object) || PyBytes_Check(object) || !PySequence_Check(object)) {
      throw py::type_error(row_prefix(row) + type_name(object) +
                           ", not a sequence (id, start, finish, processors)");
    }
    // Lists and tuples are used as they are; another sequence, such as a numpy row, is copied into
    // a list. `fields` owns the items read below.
    py::object fields = py::reinterpret_steal<py::object>(PySequence_Fast(object, ""));
    if (!fields) throw py::error_already_set();
    const Py_ssize_t size = PySequence_Fast_GET_SIZE(fields.ptr());
    if (size != 4) {
      throw py::value_error(row_prefix(row) + std::to_string(size) +
                            " values, not 4 (id, start, finish, processors)");
    }
    PyObject** values = PySequence_Fast_ITEMS(fields.ptr());
    // Field numbers start at 1 and the items at 0, so fields 1 to 3 are values[0] to values[2],
    // leaving values[3] for the processors.
    for (std::int64_t field = 1; field <= kHeadFields; ++field) {
      bool overflow = false;
      const std::int64_t value = integer_value(values[field - 1], row, field, overflow);
      builder.head(row, field, value, overflow);
    }
    // add_processors also closes the row, so no end_row follows.
    add_processors(builder, row, values[3]);
    ++row;
  }
  return builder.finish();
}

ScheduleRows rows_from_columns(py::handle id, py::handle start, py::handle finish, py::handle processors) {
  const std::int64_t size = length_of(id, "id");
  RowsBuilder builder;
  // Each head column is filled to its end before the next begins, which the builder allows because
  // its columns grow independently. The processors follow, one cell to a row.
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
                              py::handle processors, py::object& keep) {
  const py::module_ numpy = py::module_::import("numpy");
  auto as_integers = [&](py::handle object, const char* name) {
    // asarray returns an array unchanged and builds a new one from a list. numpy gives an empty
    // list the type float64, so it is refused below, while an empty integer array is accepted.
    const py::object array = numpy.attr("asarray")(object);
    if (!is_integer_array(array)) {
      throw py::type_error(std::string(name) + " is an array of " +
                           py::str(array.attr("dtype")).cast<std::string>() + ", not of integers");
    }
    if (py::reinterpret_borrow<py::array>(array).ndim() != 1) {
      throw py::value_error(std::string(name) + " is not a one-dimensional array");
    }
    // The IntegerArray holds its own reference, so an array newly made by asarray survives the end
    // of this lambda.
    return IntegerArray(array);
  };
  const IntegerArray ids = as_integers(id, "id");
  const IntegerArray starts = as_integers(start, "start");
  const IntegerArray finishes = as_integers(finish, "finish");
  const IntegerArray bounds = as_integers(offsets, "offsets");
  const IntegerArray numbers = as_integers(processors, "processors");
  const std::size_t size = ids.size();
  if (starts.size() != size || finishes.size() != size) {
    throw py::value_error("id, start and finish hold " + std::to_string(size) + ", " +
                          std::to_string(starts.size()) + " and " + std::to_string(finishes.size()) +
                          " values: they must be as many");
  }
  bool overflow = false;
  // The sizes are compared first, so that at(0) and at(size) fall inside `offsets`. For 3 ids and
  // 5 processors, {0, 2, 2, 5} is accepted: 4 values, from 0 to 5.
  if (bounds.size() != size + 1 || bounds.at(0, overflow) != 0 ||
      bounds.at(size, overflow) != static_cast<std::int64_t>(numbers.size()) || overflow) {
    throw py::value_error("offsets must hold one more value than id (" + std::to_string(size + 1) +
                          "), begin with 0 and end with the length of processors (" +
                          std::to_string(numbers.size()) + ")");
  }
  RowsBuilder builder;
  // Processors as contiguous int32 (the usual case for large schedules)
  // are borrowed as they are; others are read and checked one by one.
  const std::int32_t* const plain = numbers.int32_data();
  // Borrowed processors need no room in the builder's own vector.
  builder.reserve(size, plain != nullptr ? 0 : numbers.size());
  if (plain != nullptr) {
    builder.borrow_processors(plain, numbers.size());
    // Shares ownership of the borrowed memory with the caller, as `numbers` is gone once this
    // function returns. When the processors are copied, `keep` is left as it was.
    keep = numbers.array();
  }
  // Where the current row's processors start; its end is the next offset. With offsets {0, 2, 2,
  // 5}, row 0 takes places 0 and 1, row 1 none, and row 2 places 2 to 4.
  std::int64_t begin = 0;
  for (std::size_t k = 0; k < size; ++k) {
    const auto row = static_cast<std::int64_t>(k);
    for (std::int64_t field = 1; field <= kHeadFields; ++field) {
      const IntegerArray& column = field == 1 ? ids : field == 2 ? starts : finishes;
      // at() resets `overflow`, so the flag belongs to this value only until the next read and is
      // handed to head() straight away.
      const std::int64_t value = column.at(k, overflow);
      builder.head(row, field, value, overflow);
    }
    const std::int64_t end = bounds.at(k + 1, overflow);
    if (end < begin || overflow) {
      throw py::value_error(row_prefix(row) + "offsets decrease, from " + std::to_string(begin) +
                            " to " + std::to_string(end));
    }
    if (plain != nullptr) {
      builder.end_row_at(end);
    } else {
      for (std::int64_t at = begin; at < end; ++at) {
        const std::int64_t value = numbers.at(static_cast<std::size_t>(at), overflow);
        // The place in the flat array becomes the place in the row, counted from 1: with begin 2,
        // place 3 is processor 2.
        builder.processor(row, at - begin + 1, value, overflow);
      }
      builder.end_row();
    }
    begin = end;
  }
  return builder.finish();
}

}  // namespace tessivo::python
