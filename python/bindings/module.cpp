// The extension module tessivo._tessivo: a Trace read once, its checks of
// schedules given as a file, rows, columns or arrays, and their results.
// The Python package tessivo wraps it; the documentation a user reads is
// there. Python objects are converted to ScheduleRows with the GIL held;
// the check itself, and the outputs, run without it, so that threads check
// schedules at the same time.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "audit/audit.h"
#include "audit/metric_table.h"
#include "audit/metrics.h"
#include "baseline/baseline_jobs.h"
#include "baseline/baseline_simulation.h"
#include "baseline/queue_order.h"
#include "compare/comparison_table.h"
#include "io/text_format.h"
#include "baseline_schedule.h"
#include "check_result.h"
#include "result_value.h"
#include "io/fixed_point.h"
#include "rows_conversion.h"
#include "run/schedule_source.h"
#include "trace.h"

namespace py = pybind11;
using tessivo::DocumentKind;
using tessivo::python::BaselineSchedule;
using tessivo::python::CheckResult;
using tessivo::python::ComparisonResult;
using tessivo::python::Trace;

namespace {

// A schedule converted for a comparison, not yet checked: a file, or rows
// (which the source reads, so they live as long as this does), with the
// numpy array the rows borrow their processors from, if any.
struct PendingSchedule {
  std::string name;
  // Set for a schedule file only, and then `rows` stays null: source() chooses between the two by
  // this field.
  std::optional<std::string> path;
  std::shared_ptr<const tessivo::ScheduleRows> rows;
  // A Python reference, so a pending schedule that holds an array must be copied and destroyed
  // with the GIL held.
  py::object borrowed;

  // A new source at each call, so one pending schedule can take part in several comparisons. The
  // rows source refers to `*rows` without owning it: this object must outlive the source.
  std::unique_ptr<tessivo::ScheduleSource> source() const {
    if (path) return tessivo::schedule_file_source(*path, name);
    return tessivo::schedule_rows_source(*rows, name);
  }
};

// The rows go to the heap once and are shared from there, so that moving or copying the pending
// schedule leaves their address alone. `borrowed` travels with them, since their processors may be
// a view of its memory.
PendingSchedule pending_rows(tessivo::ScheduleRows rows, std::string name, py::object borrowed = {}) {
  PendingSchedule pending;
  pending.name = std::move(name);
  pending.rows = std::make_shared<const tessivo::ScheduleRows>(std::move(rows));
  pending.borrowed = std::move(borrowed);
  return pending;
}

// A baseline schedule, checked as its rows; they are the schedule's own, so
// the pending schedule keeps the schedule.
PendingSchedule pending_baseline(std::shared_ptr<const BaselineSchedule> schedule, std::string name) {
  PendingSchedule pending;
  pending.name = std::move(name);
  // The aliasing constructor: the pointer is to the rows, but the ownership counted is that of the
  // whole schedule, whose `processors` the rows borrow. A copy of the rows alone would be left
  // with a dangling span once Python dropped the schedule.
  pending.rows = std::shared_ptr<const tessivo::ScheduleRows>(schedule, &schedule->rows);
  return pending;
}

// Checks the pending schedules, each labelled as given, without the GIL:
// a check of one schedule is a comparison of one. `time_tolerance` is the
// text of a number of seconds, read exactly.
ComparisonResult compare(const Trace& trace, const std::vector<const PendingSchedule*>& schedules,
                         std::vector<std::string> labels, bool all, double tau, bool common_tasks,
                         const std::string& time_tolerance, std::optional<std::string> workload) {
  // pybind11 raises this as ValueError, the same Python type as the two refusals below.
  if (labels.size() != schedules.size()) throw std::invalid_argument("one label per schedule");
  if (!tessivo::valid_tau(tau)) {
    // The number is shown as Python writes a float, so a tau of 0 is reported as 0.0. This calls
    // into Python, one reason why the arguments are checked before the GIL is released.
    throw py::value_error("tau needs a positive number of seconds, not " +
                          py::repr(py::float_(tau)).cast<std::string>());
  }
  // Taken as text because a double could not hold each decimal fraction: "0.1" becomes exactly
  // 100000 microseconds. The status is tested first, and the value is looked at only when the text
  // could be read.
  const tessivo::FixedPoint tolerance = tessivo::parse_seconds(time_tolerance, true);
  if (tolerance.status != tessivo::FixedPointStatus::kOk || tolerance.microseconds < 0) {
    throw py::value_error("time_tolerance needs a number of seconds from 0 to 10^12, not " + time_tolerance);
  }
  tessivo::FormatOptions formats;
  formats.time_tolerance = tolerance.microseconds;
  formats.workload = std::move(workload);
  std::vector<std::unique_ptr<tessivo::ScheduleSource>> sources;
  // Made while the GIL is still held. The sources read rows in place, and the pending schedules
  // behind these pointers belong to Python objects that the caller's argument holds during the
  // call.
  for (const PendingSchedule* schedule : schedules) sources.push_back(schedule->source());
  // From here to the return no Python object may be touched. The destructor takes the GIL back on
  // an exception too, before pybind11 turns the exception or the result into a Python object.
  py::gil_scoped_release release;
  return trace.compare(std::move(sources), std::move(labels), all, tau, common_tasks, std::move(formats));
}

// The comparison's document of `kind`, made without the GIL.
std::string comparison_document(const ComparisonResult& result, DocumentKind kind) {
  // The string is complete before the GIL is taken back, and only then does pybind11 make a Python
  // str of it.
  py::gil_scoped_release release;
  return result.document(kind);
}

// A numpy array of a field of the accepted records, `field(index)`, in file
// order.
template <class Field>
py::array record_column(const tessivo::TaskFile& tasks, Field field) {
  // 64 bits for every column, whatever the field's own width, so that ids, times and widths arrive
  // in Python with one dtype. A trace with no accepted record gives an empty column.
  std::vector<std::int64_t> values(static_cast<std::size_t>(tasks.table.size()));
  for (std::int32_t k = 0; k < tasks.table.size(); ++k) values[static_cast<std::size_t>(k)] = field(k);
  return tessivo::python::whole_column(values);
}

// The run's document of `kind`, made without the GIL.
std::string document(const CheckResult& result, DocumentKind kind) {
  py::gil_scoped_release release;
  return result.document(kind);
}

// Writes the run's document of `kind`, made without the GIL; a file that
// cannot be written raises OSError, a path that names an input ValueError.
template <class Result>
void write_output(const Result& result, const std::string& path, DocumentKind kind) {
  // Declared outside the block so that the text outlives the release: the document is made without
  // the GIL, and the write, which may have to raise a Python exception, starts with it held again.
  // Works for a check and a comparison alike, as both have document(), trace() and paths().
  std::string text;
  {
    py::gil_scoped_release release;
    text = result.document(kind);
  }
  tessivo::python::write_for_python(path, text, result.trace(), result.paths());
}

}  // namespace

PYBIND11_MODULE(_tessivo, module) {
  module.doc() = "tessivo's checker, as the tessivo package uses it";
  py::register_exception<tessivo::python::TraceError>(module, "TraceError", PyExc_Exception);

  // The metrics, each named once, as every output names them.
  py::list metrics;
  for (const tessivo::MetricDefinition& metric : tessivo::metric_definitions()) {
    py::dict entry;
    entry["key"] = std::string(metric.key);
    entry["label"] = std::string(metric.label);
    entry["unit"] = std::string(tessivo::metric_unit_name(metric.unit));
    entry["distribution"] = metric.shape == tessivo::MetricShape::kDistribution;
    entry["rule"] = std::string(metric.rule);
    metrics.append(entry);
  }
  module.attr("METRICS") = py::tuple(metrics);
  // Every number of a metrics dict, held by a dict of that shape: the users'
  // figures as present, everything else as for no task.
  module.def("metrics_shape", [] {
    tessivo::Metrics shape;
    shape.users.emplace();
    return tessivo::python::metrics_dict(shape);
  });
  // The comparison table's headline metrics, in its order, with which way is
  // better.
  py::list headline;
  for (const tessivo::HeadlineColumn& column : tessivo::headline_columns()) {
    py::dict entry;
    entry["metric"] = std::string(tessivo::metric_definition(column.number.metric).key);
    entry["statistic"] = column.number.statistic
                             ? py::object(py::str(std::string(tessivo::statistic_key(*column.number.statistic))))
                             : py::object(py::none());
    entry["header"] = column.number.header();
    // As a table's heading: with its unit ("mean wait (s)").
    entry["heading"] = column.number.header() +
                       std::string(tessivo::unit_suffix(tessivo::metric_definition(column.number.metric).unit));
    entry["higher_is_better"] = column.higher_is_better;
    headline.append(entry);
  }
  module.attr("HEADLINE_METRICS") = py::tuple(headline);
  // The baselines' policies and queue orders, as Trace.schedule takes them.
  py::list policies;
  for (const std::string_view name : tessivo::queue_policy_names()) policies.append(std::string(name));
  policies.append(std::string(tessivo::kRecordedPolicy));
  module.attr("POLICIES") = py::tuple(policies);
  py::list orders;
  for (const std::string_view name : tessivo::queue_order_names()) orders.append(std::string(name));
  module.attr("ORDERS") = py::tuple(orders);
  // The orders a queue is sorted by anew at every pass (they change with
  // time), which cost the most.
  py::list resorted;
  for (const std::string_view name : tessivo::queue_order_names()) {
    if (tessivo::order_changes_with_time(*tessivo::parse_queue_order(name))) resorted.append(std::string(name));
  }
  module.attr("ORDERS_SORTED_EACH_PASS") = py::tuple(resorted);
  module.attr("VERSION") = std::string(TESSIVO_VERSION);
  module.def("valid_tau", &tessivo::valid_tau, py::arg("tau"));
  // How the summary and the tables write a number for a person, and text for
  // LaTeX and HTML.
  module.def("readable_number", &tessivo::readable_number, py::arg("value"));
  module.def("latex_text", &tessivo::latex_text, py::arg("text"));
  module.def("latex_number", &tessivo::latex_number, py::arg("cell"));
  module.def("xml_escape", &tessivo::xml_escape, py::arg("text"));

  tessivo::python::bind_schedule_result(module);

  py::class_<CheckResult>(module, "CheckResult")
      .def_property_readonly("verdict",
                             [](const CheckResult& r) { return tessivo::verdict_name(r.audit().verdict); })
      .def_property_readonly("message", [](const CheckResult& r) { return r.audit().message; })
      .def_property_readonly("lines_read", [](const CheckResult& r) { return r.audit().lines_read; })
      .def_property_readonly("missing_tasks", [](const CheckResult& r) { return r.audit().missing_tasks; })
      .def("violations", [](const CheckResult& r) { return tessivo::python::violations_list(r.audit()); })
      .def("metrics", [](const CheckResult& r) { return tessivo::python::metrics_dict(r.metrics()); })
      .def("notes", [](const CheckResult& r) { return tessivo::python::notes_dict(r.audit()); })
      .def("task_columns", [](const CheckResult& r) {
        tessivo::TaskColumns columns;
        {
          py::gil_scoped_release release;
          columns = r.task_columns();
        }
        return tessivo::python::task_columns_dict(columns);
      })
      .def("to_json", [](const CheckResult& r) { return document(r, DocumentKind::kJson); })
      .def("value", [](const CheckResult& r) {
        py::gil_scoped_release release;
        // Python holds it as a value it never changes.
        return std::const_pointer_cast<tessivo::ScheduleResult>(r.value());
      })
      .def("html", [](const CheckResult& r) { return document(r, DocumentKind::kHtml); })
      .def("svg", [](const CheckResult& r) { return document(r, DocumentKind::kSvg); })
      .def("csv", [](const CheckResult& r) { return document(r, DocumentKind::kJobsCsv); })
      .def("write_json", [](const CheckResult& r, const std::string& path) {
        write_output(r, path, DocumentKind::kJson);
      })
      .def("write_html", [](const CheckResult& r, const std::string& path) {
        write_output(r, path, DocumentKind::kHtml);
      })
      .def("write_svg", [](const CheckResult& r, const std::string& path) {
        write_output(r, path, DocumentKind::kSvg);
      })
      .def("write_csv", [](const CheckResult& r, const std::string& path) {
        write_output(r, path, DocumentKind::kJobsCsv);
      });

  py::class_<ComparisonResult>(module, "ComparisonResult")
      .def("__len__", &ComparisonResult::size)
      .def("schedule", &ComparisonResult::schedule, py::arg("k"))
      .def("to_json", [](const ComparisonResult& r) { return comparison_document(r, DocumentKind::kJson); })
      .def("html", [](const ComparisonResult& r) { return comparison_document(r, DocumentKind::kHtml); })
      .def("table", [](const ComparisonResult& r) { return tessivo::python::table_dict(r.table()); })
      .def("write_json", [](const ComparisonResult& r, const std::string& path) {
        write_output(r, path, DocumentKind::kJson);
      })
      .def("write_html", [](const ComparisonResult& r, const std::string& path) {
        write_output(r, path, DocumentKind::kHtml);
      });

  py::class_<BaselineSchedule, std::shared_ptr<BaselineSchedule>>(module, "BaselineSchedule")
      .def("__len__", [](const BaselineSchedule& s) { return s.rows.size(); })
      .def_property_readonly("too_wide", [](const BaselineSchedule& s) { return s.outcome.too_wide; })
      .def_property_readonly("first_too_wide", [](const BaselineSchedule& s) { return s.outcome.first_too_wide; })
      .def_property_readonly("without_wait", [](const BaselineSchedule& s) { return s.outcome.left_out.without_wait; })
      .def_property_readonly("too_few", [](const BaselineSchedule& s) { return s.outcome.left_out.too_few; })
      .def("text", [](const BaselineSchedule& s) {
        py::gil_scoped_release release;
        return tessivo::python::baseline_text(s);
      })
      .def("arrays", [](std::shared_ptr<BaselineSchedule> s) {
        // Views of the schedule's own vectors, which the arrays keep alive.
        py::object owner = py::cast(s);
        const tessivo::ScheduleRows& rows = s->rows;
        py::dict arrays;
        const auto view = [&](const auto& values) {
          using T = typename std::decay_t<decltype(values)>::value_type;
          py::array_t<T> array(static_cast<py::ssize_t>(values.size()), values.data(), owner);
          array.attr("setflags")(py::arg("write") = false);
          return array;
        };
        arrays["id"] = view(rows.id);
        arrays["start"] = view(rows.start);
        arrays["finish"] = view(rows.finish);
        arrays["offsets"] = view(rows.offsets);
        arrays["processors"] = view(s->processors);
        return arrays;
      });
  module.def("schedule_baseline", [](std::shared_ptr<BaselineSchedule> schedule, std::string name) {
    return pending_baseline(std::move(schedule), std::move(name));
  }, py::arg("schedule"), py::arg("name"));

  py::class_<PendingSchedule>(module, "PendingSchedule")
      .def_readonly("name", &PendingSchedule::name);
  module.def("write_text", [](const std::string& path, const std::string& text, const std::string& trace) {
    tessivo::python::write_for_python(path, text, trace, {});
  }, py::arg("path"), py::arg("text"), py::arg("trace"));
  module.def("schedule_file", [](std::string path, std::string name) {
    PendingSchedule pending;
    pending.name = std::move(name);
    pending.path = std::move(path);
    return pending;
  }, py::arg("path"), py::arg("name"));
  module.def("schedule_rows", [](py::handle rows, std::string name) {
    return pending_rows(tessivo::python::rows_from_iterable(rows), std::move(name));
  }, py::arg("rows"), py::arg("name"));
  module.def("schedule_columns", [](py::handle id, py::handle start, py::handle finish, py::handle processors,
                                    std::string name) {
    return pending_rows(tessivo::python::rows_from_columns(id, start, finish, processors), std::move(name));
  }, py::arg("id"), py::arg("start"), py::arg("finish"), py::arg("processors"), py::arg("name"));
  module.def("schedule_arrays", [](py::handle id, py::handle start, py::handle finish, py::handle offsets,
                                   py::handle processors, std::string name) {
    py::object borrowed;
    tessivo::ScheduleRows rows = tessivo::python::rows_from_arrays(id, start, finish, offsets, processors, borrowed);
    return pending_rows(std::move(rows), std::move(name), std::move(borrowed));
  }, py::arg("id"), py::arg("start"), py::arg("finish"), py::arg("offsets"), py::arg("processors"),
     py::arg("name"));

  py::class_<Trace>(module, "Trace")
      .def(py::init([](std::string path, const std::string& task_count) {
             const std::optional<tessivo::TaskCount> count = tessivo::parse_task_count(task_count);
             if (!count) throw py::value_error("task_count is \"header\" or \"records\", not \"" + task_count + "\"");
             py::gil_scoped_release unlocked;
             return Trace(std::move(path), *count);
           }),
           py::arg("path"), py::arg("task_count") = "header")
      .def_property_readonly("path", &Trace::path)
      .def_property_readonly("processors", [](const Trace& t) { return t.tasks().m; })
      .def_property_readonly("task_count", [](const Trace& t) { return t.tasks().n; })
      .def_property_readonly("tasks", [](const Trace& t) {
        const tessivo::TaskFile& tasks = t.tasks();
        py::dict columns;
        const tessivo::TaskTable& table = tasks.table;
        columns["id"] = record_column(tasks, [&](std::int32_t k) { return table[k].id; });
        columns["ready"] = record_column(tasks, [&](std::int32_t k) { return tasks.ready_seconds(k); });
        columns["duration"] = record_column(tasks, [&](std::int32_t k) { return tasks.duration_seconds(k); });
        columns["width"] = record_column(tasks, [&](std::int32_t k) { return table[k].width; });
        const bool details = table.has_details();
        const auto detail = [&]<class T>(std::int32_t k, T tessivo::RecordDetails::*field) {
          return details ? std::int64_t{table.details(k).*field} : std::int64_t{-1};
        };
        columns["user"] = record_column(tasks, [&](std::int32_t k) {
          return detail(k, &tessivo::RecordDetails::user);
        });
        columns["requested"] = record_column(tasks, [&](std::int32_t k) {
          return detail(k, &tessivo::RecordDetails::requested_time);
        });
        columns["estimate"] = record_column(tasks, [&](std::int32_t k) {
          return tessivo::job_estimate(tasks.duration_seconds(k),
                                       detail(k, &tessivo::RecordDetails::requested_time));
        });
        return columns;
      })
      .def("schedule",
           [](const Trace& t, const std::string& policy, std::optional<std::string> order) {
             tessivo::BaselinePlan plan;
             if (policy != tessivo::kRecordedPolicy) {
               plan.policy = tessivo::parse_queue_policy(policy);
               if (!plan.policy) throw std::invalid_argument("unknown policy: " + policy);
               const std::optional<tessivo::QueueOrder> parsed_order =
                   tessivo::parse_queue_order(order.value_or("submit"));
               if (!parsed_order) throw std::invalid_argument("unknown order: " + *order);
               plan.order = *parsed_order;
             } else if (order) {
               throw std::invalid_argument(
                   "an order orders the queue of fcfs, easy and conservative; the recorded schedule has none");
             }
             try {
               py::gil_scoped_release release;
               return std::const_pointer_cast<BaselineSchedule>(
                   tessivo::python::make_baseline_schedule(t.tasks(), plan));
             } catch (const tessivo::BaselineRefusal& refusal) {
               if (refusal.reason == tessivo::BaselineRefusal::Reason::kPastLatestTime) {
                 throw std::overflow_error(refusal.what());
               }
               throw std::invalid_argument(refusal.what());
             }
           },
           py::arg("policy"), py::arg("order") = py::none())
      .def("task_ids", [](const Trace& t) {
        // The tasks tessivo checks (the accepted records that ids 0 to n
        // designate), in id order: those a window is cut from.
        std::vector<std::int32_t> ids;
        const tessivo::TaskFile& tasks = t.tasks();
        tasks.table.for_each_id(tasks.n, [&](tessivo::IdEntry entry) { ids.push_back(entry.id); });
        return py::array_t<std::int32_t>(static_cast<py::ssize_t>(ids.size()), ids.data());
      })
      .def("window", [](const Trace& t, std::int32_t first_id, std::int64_t jobs) {
             py::gil_scoped_release release;
             return t.window(first_id, jobs);
           },
           py::arg("first_id"), py::arg("jobs"))
      .def_property_readonly("is_workload", [](const Trace& t) { return t.tasks().exact != nullptr; })
      .def_property_readonly("text", [](const Trace& t) -> py::object {
        if (t.text() == nullptr) return py::none();
        return py::str(*t.text());
      })
      .def("compare", &compare, py::arg("schedules"), py::arg("labels"), py::arg("all"), py::arg("tau"),
           py::arg("common_tasks") = false, py::arg("time_tolerance") = "0", py::arg("workload") = py::none());
}
