/*
 * Builds JSON documents by appending text, without a tree in between. Nested values are first
 * rendered to strings of their own and then handed to the enclosing object as finished JSON. A
 * comparison reuses the single-audit document for each schedule: it cuts off the outer braces and
 * indents the rest, so it depends on the exact characters with which that document opens and
 * closes.
 */
#include "text_output/json_report.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "audit/metric_table.h"
#include "io/fixed_point.h"

namespace tessivo {

namespace {

template <class T>
std::string number_or_null(const std::optional<T>& value) {
  return optional_number(value, "null");
}

// [1, 2, 3]: task ids as a JSON array.
std::string id_array(const std::vector<std::int32_t>& ids) {
  std::string text = "[";
  for (std::size_t k = 0; k < ids.size(); ++k) {
    if (k > 0) text += ", ";
    text += std::to_string(ids[k]);
  }
  return text + "]";
}

// A flat JSON object, key after key.
class JsonObject {
 public:
  // Writes the opening brace at once into a string it only refers to, which must outlive it.
  // Nothing closes the object on destruction, so close() has to be called once, after the last key
  // and before the text is used. The indent is that of the closing brace; keys stand two spaces
  // deeper.
  explicit JsonObject(std::string& out, const char* indent = "") : out_(out), indent_(indent) {
    out_ += '{';
  }
  // Both arguments are copied as they are: the value must already be valid JSON, with strings
  // quoted by the caller, and the key must need no escaping.
  void raw(std::string_view key, const std::string& value) {
    // The comma goes before each key but the first, so none is left trailing whichever key comes
    // last.
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '\n';
    out_ += indent_;
    out_ += "  \"";
    out_ += key;
    out_ += "\": ";
    out_ += value;
  }
  void close() {
    out_ += '\n';
    out_ += indent_;
    out_ += '}';
  }

 private:
  std::string& out_;
  const char* indent_;
  bool first_ = true;
};

// The extra key, when given, goes last in the object; its value must already be JSON text.
std::string distribution_json(const Distribution& d, std::string_view extra_key = {},
                              const std::string& extra_value = "") {
  std::string text = "{\"mean\": " + number_or_null(d.mean) +
                     ", \"median\": " + number_or_null(d.median) +
                     ", \"p90\": " + number_or_null(d.p90) + ", \"p99\": " + number_or_null(d.p99) +
                     ", \"max\": " + number_or_null(d.max);
  if (!extra_key.empty()) text += ", \"" + std::string(extra_key) + "\": " + extra_value;
  return text + "}";
}

std::string user_means_json(const UserMeans& means) {
  return "{\"mean_of_means\": " + shortest_decimal(means.mean_of_means) +
         ", \"max_mean\": " + shortest_decimal(means.max_mean) + "}";
}

// The whole object becomes null without user figures, so readers find the key either way.
std::string users_json(const std::optional<UserFigures>& users) {
  if (!users) return "null";
  return "{\"count\": " + std::to_string(users->count) + ", \"wait\": " + user_means_json(users->wait) +
         ", \"bounded_slowdown\": " + user_means_json(users->bounded_slowdown) + "}";
}

// The structured keys of a violation, after its message: its kind, and the
// values that apply to that kind; times in seconds, exactly.
std::string violation_details(const LineViolation& line) {
  // Starts with a comma because it continues an object in which the message was just written; the
  // caller adds the closing brace.
  std::string out = std::string(", \"kind\": \"") + violation_kind_name(line.kind()) + "\"";
  for_each_violation_key(
      line,
      [&](const char* name, std::optional<ExactTime> time) {
        // A time that applies to this kind but has no value is written as null, not left out.
        out += std::string(", \"") + name + "\": " + (time ? seconds_text(*time) : "null");
      },
      [&](const char* name, std::int64_t value) {
        out += std::string(", \"") + name + "\": " + std::to_string(value);
      });
  return out;
}

}  // namespace

std::string json_report(const Audit& audit, const Metrics& metrics) {
  std::string out;
  JsonObject document(out);
  document.raw("verdict", json_string(verdict_name(audit.verdict)));
  document.raw("message", audit.message ? json_string(*audit.message) : "null");

  std::string violations = "[";
  for (const LineViolation& v : audit.violations) {
    // Longer than the opening bracket means that an entry was already written.
    if (violations.size() > 1) violations += ',';
    violations += "\n    {\"line\": " + std::to_string(v.line()) +
                  ", \"task\": " + number_or_null(v.task()) +
                  ", \"message\": " + json_string(v.message) + violation_details(v) + "}";
  }
  violations += audit.violations.empty() ? "]" : "\n  ]";
  document.raw("violations", violations);

  document.raw("missing_tasks", id_array(audit.missing_tasks));
  for (const FormatNote& note : audit.notes) {
    // A note becomes a top-level key of its own, holding either the task ids or just their count.
    document.raw(note.key, note.lists_tasks ? id_array(note.tasks) : std::to_string(note.count));
  }
  document.raw("processors", number_or_null(audit.m));
  document.raw("task_count", number_or_null(audit.n));
  document.raw("lines_read", std::to_string(audit.lines_read));

  std::string numbers;
  // Collected in a separate string, indented one level, and added to the document only after
  // close().
  JsonObject metrics_object(numbers, "  ");
  for (const MetricDefinition& metric : metric_definitions()) {
    const std::string_view key = metric.key;
    if (metric.shape == MetricShape::kDistribution) {
      const Distribution& d = metric_distribution(metrics, metric.id);
      if (const std::optional<DistributionExtra> extra = distribution_extra(metrics, metric.id)) {
        // The extra figure is either a count, written as an integer, or a floating-point number.
        const std::string value = extra->count ? std::to_string(*extra->count) : shortest_decimal(extra->number);
        metrics_object.raw(key, distribution_json(d, extra->key, value));
      } else {
        metrics_object.raw(key, distribution_json(d));
      }
      continue;
    }
    const MetricValue value = metric_value(metrics, metric.id);
    switch (value.kind) {
      case MetricValue::Kind::kNone: metrics_object.raw(key, "null"); break;
      case MetricValue::Kind::kExact:
        // Written from the integer ticks, so an exact value does not pass through floating point.
        metrics_object.raw(key, fixed_point_text(value.ticks, value.ticks_per_second));
        break;
      case MetricValue::Kind::kRatio: metrics_object.raw(key, shortest_decimal(value.ratio)); break;
    }
  }
  metrics_object.raw("users", users_json(metrics.users));
  metrics_object.close();
  document.raw("metrics", numbers);
  document.close();
  return out + "\n";
}

std::string comparison_json(const std::string& trace, std::optional<std::int32_t> m,
                            std::optional<std::int32_t> n,
                            std::span<const ComparedSchedule> schedules,
                            const CommonTasks& common) {
  std::string out;
  JsonObject document(out);
  document.raw("trace", json_string(trace));
  document.raw("processors", number_or_null(m));
  document.raw("task_count", number_or_null(n));
  if (common.measured) document.raw("common_tasks", std::to_string(common.count));
  std::string list = "[";
  for (const ComparedSchedule& schedule : schedules) {
    // The schedule's own document, its keys after the label and the file,
    // two levels in: every line of it moves four spaces right. Its strings
    // hold no line end, so each line end is one of its lines'.
    const std::string own = json_report(schedule.audit, schedule.metrics);
    // One character goes at the front and three at the back, hence 4. What is left starts with a
    // line end, so the first key falls on a new line after "file".
    const std::string keys = own.substr(1, own.size() - 4);  // without "{" and "\n}\n"
    list += list.size() > 1 ? ",\n    {" : "\n    {";
    list += "\n      \"label\": " + json_string(schedule.label) + ",";
    list += "\n      \"file\": " + json_string(schedule.file) + ",";
    if (common.measured) {
      list += "\n      \"tasks_run\": " + std::to_string(schedule.audit.scheduled.size()) + ",";
    }
    for (const char c : keys) {
      list += c;
      // The keys already have two spaces of their own, so they end up at six, level with "label"
      // and "file".
      if (c == '\n') list += "    ";
    }
    list += "\n    }";
  }
  // An empty list closes on the same line as "[]".
  list += schedules.empty() ? "]" : "\n  ]";
  document.raw("schedules", list);
  document.close();
  return out + "\n";
}

}  // namespace tessivo
