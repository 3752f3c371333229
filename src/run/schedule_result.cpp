#include "run/schedule_result.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

#include "text_output/json_report.h"

namespace tessivo {

ScheduleResult schedule_result(const RunResult& result, std::size_t k) {
  ScheduleResult value;
  value.trace = result.trace;
  value.schedule = result.schedules[k];
  if (result.tasks) value.tasks = task_columns(result.schedules[k], *result.tasks);
  value.tasks.time_scale = value.schedule.audit.time_scale;
  return value;
}

std::string result_json(const ScheduleResult& result) {
  return json_report(result.schedule.audit, result.schedule.metrics);
}

ComparisonTable results_table(std::span<const ScheduleResult* const> results,
                              std::span<const std::string> labels) {
  std::vector<ComparisonRow> rows;
  rows.reserve(results.size());
  for (std::size_t k = 0; k < results.size(); ++k) {
    const Audit& audit = results[k]->schedule.audit;
    rows.push_back({labels[k], audit.verdict == Verdict::kPassed, static_cast<std::int64_t>(audit.scheduled.size()),
                    &results[k]->schedule.metrics});
  }
  return comparison_table(rows);
}

namespace {

// The first bytes of every encoded result: the format's name and version.
// A change to what is written changes the version.
constexpr std::string_view kMagic = "tessivo result 1\n";

// The units a time may be counted in: seconds, or microseconds.
bool known_time_scale(std::int64_t scale) { return scale == 1 || scale == 1'000'000; }

// Writes the fields of a result, each in a fixed width, little-endian; a
// sequence is its length, then its elements.
class Encoder {
 public:
  std::string bytes{kMagic};

  template <class T>
    requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
  void put(T value) {
    auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t k = 0; k < sizeof(T); ++k) {
      bytes += static_cast<char>(bits & 0xff);
      bits = static_cast<std::make_unsigned_t<T>>(bits >> 4 >> 4);
    }
  }
  void put(bool value) { put(static_cast<std::uint8_t>(value ? 1 : 0)); }
  template <class E>
    requires std::is_enum_v<E>
  void put(E value) {
    put(static_cast<std::underlying_type_t<E>>(value));
  }
  void put(double value) { put(std::bit_cast<std::uint64_t>(value)); }
  void put(WideSum value) {
    const auto bits = static_cast<unsigned __int128>(value);
    put(static_cast<std::uint64_t>(bits));
    put(static_cast<std::uint64_t>(bits >> 64));
  }
  void put(const std::string& text) {
    put(static_cast<std::uint64_t>(text.size()));
    bytes += text;
  }
  template <class T>
  void put(const std::optional<T>& value) {
    put(value.has_value());
    if (value) put(*value);
  }
  template <class T, class A>
  void put(const std::vector<T, A>& values) {
    put(static_cast<std::uint64_t>(values.size()));
    for (const T& value : values) put(value);
  }
  void put(const FieldCheck& c) {
    put(c.problem);
    put(c.field);
  }
  void put(const ProcessorRange& r) {
    put(r.first);
    put(r.last);
  }
  void put(const Violation& v) {
    put(v.kind);
    put(v.line);
    put(v.field);
    put(v.task);
    put(v.start);
    put(v.finish);
    put(v.ready);
    put(v.duration);
    put(v.width);
    put(v.processor);
    put(v.position);
    put(v.bound);
    put(v.conflict);
    put(v.count);
  }
  void put(const LineViolation& v) {
    put(v.violation);
    put(v.message);
    put(v.processor);
    put(v.lowest);
    put(v.highest);
    put(v.ranges);
    put(v.conflict_ranges);
    put(v.conflict_start);
    put(v.conflict_finish);
    put(v.start_time);
    put(v.finish_time);
    put(v.ready_time);
    put(v.duration_time);
  }
  void put(const ScheduledTask& t) {
    put(t.id);
    put(t.ready);
    put(t.duration);
    put(t.width);
    put(t.start);
    put(t.finish);
    put(t.user);
  }
  void put(const FormatNote& note) {
    put(note.key);
    put(note.lists_tasks);
    put(note.tasks);
    put(note.count);
    put(note.label);
    put(note.line);
    put(note.verdict_remark);
  }
  void put(const Audit& a) {
    put(a.verdict);
    put(a.message);
    put(a.violations);
    put(a.missing_tasks);
    put(a.unstarted_ready);
    put(a.m);
    put(a.n);
    put(a.lines_read);
    put(a.scheduled);
    put(a.time_scale);
    put(a.notes);
  }
  void put(const Distribution& d) {
    put(d.mean);
    put(d.median);
    put(d.p50);
    put(d.p90);
    put(d.p99);
    put(d.max);
  }
  void put(const UserMeans& u) {
    put(u.mean_of_means);
    put(u.max_mean);
  }
  void put(const UserFigures& u) {
    put(u.count);
    put(u.wait);
    put(u.bounded_slowdown);
  }
  void put(const Metrics& m) {
    put(m.tasks);
    put(m.time_scale);
    put(m.area);
    put(m.first_submit);
    put(m.first_start);
    put(m.last_finish);
    put(m.makespan);
    put(m.utilization);
    put(m.wait);
    put(m.turnaround);
    put(m.slowdown);
    put(m.slowdown_tasks);
    put(m.bounded_slowdown);
    put(m.tau);
    put(m.sum_completion);
    put(m.sum_turnaround);
    put(m.users);
  }
  void put(const TaskColumns& c) {
    put(c.time_scale);
    put(c.id);
    put(c.user);
    put(c.submit);
    put(c.start);
    put(c.finish);
    put(c.run);
    put(c.width);
    put(c.requested);
    put(c.estimate);
    put(c.wait);
    put(c.turnaround);
    put(c.slowdown);
    put(c.bounded_slowdown);
  }
  void put(const ScheduleResult& r) {
    put(r.trace);
    put(r.schedule.label);
    put(r.schedule.file);
    put(r.schedule.audit);
    put(r.schedule.metrics);
    put(r.tasks);
  }
};

// Reads what the Encoder wrote, in the same order, refusing what it could
// not have written: a value past the end, a flag not 0 or 1, a kind out of
// its range, a length longer than the bytes left, columns of different
// lengths. What is read back is then written again byte for byte.
class Decoder {
 public:
  explicit Decoder(std::string_view bytes) : bytes_(bytes) {}

  [[noreturn]] static void refuse(const std::string& why) {
    throw ResultFormatError("not a tessivo result: " + why);
  }
  bool at_end() const { return at_ == bytes_.size(); }

  template <class T>
    requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
  void get(T& value) {
    using Bits = std::make_unsigned_t<T>;
    if (bytes_.size() - at_ < sizeof(Bits)) refuse("it ends early");
    Bits bits = 0;
    for (std::size_t k = sizeof(Bits); k-- > 0;) {
      bits = static_cast<Bits>(bits << 4 << 4);
      bits = static_cast<Bits>(bits | static_cast<unsigned char>(bytes_[at_ + k]));
    }
    at_ += sizeof(Bits);
    value = static_cast<T>(bits);
  }
  void get(bool& value) {
    std::uint8_t byte = 0;
    get(byte);
    if (byte > 1) refuse("a flag is neither 0 nor 1");
    value = byte == 1;
  }
  // An enumeration whose last value is `last`.
  template <class E>
  void get_kind(E& value, E last) {
    std::underlying_type_t<E> raw{};
    get(raw);
    if (raw > static_cast<std::underlying_type_t<E>>(last)) refuse("a kind is out of range");
    value = static_cast<E>(raw);
  }
  void get(double& value) {
    std::uint64_t bits = 0;
    get(bits);
    value = std::bit_cast<double>(bits);
  }
  void get(WideSum& value) {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    get(low);
    get(high);
    value = static_cast<WideSum>((static_cast<unsigned __int128>(high) << 64) | low);
  }
  // A length, which each element of at least `least` bytes must fit in
  // what is left.
  std::size_t length(std::size_t least) {
    std::uint64_t count = 0;
    get(count);
    if (count > (bytes_.size() - at_) / least) refuse("a length runs past the end");
    return static_cast<std::size_t>(count);
  }
  void get(std::string& text) {
    const std::size_t size = length(1);
    text.assign(bytes_.substr(at_, size));
    at_ += size;
  }
  template <class T>
  void get(std::optional<T>& value) {
    bool present = false;
    get(present);
    if (!present) {
      value.reset();
      return;
    }
    T held{};
    get(held);
    value = std::move(held);
  }
  template <class T, class A>
  void get(std::vector<T, A>& values) {
    const std::size_t count = length(1);
    values.clear();
    values.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
      T value{};
      get(value);
      values.push_back(std::move(value));
    }
  }
  void get(FieldCheck& c) {
    get_kind(c.problem, FieldProblem::kOutOfRange);
    get(c.field);
  }
  void get(ProcessorRange& r) {
    get(r.first);
    get(r.last);
  }
  void get(Violation& v) {
    get_kind(v.kind, Violation::Kind::kOversubscribed);
    get(v.line);
    get(v.field);
    get(v.task);
    get(v.start);
    get(v.finish);
    get(v.ready);
    get(v.duration);
    get(v.width);
    get(v.processor);
    get(v.position);
    get(v.bound);
    get(v.conflict);
    get(v.count);
  }
  void get(LineViolation& v) {
    get(v.violation);
    get(v.message);
    get(v.processor);
    get(v.lowest);
    get(v.highest);
    get(v.ranges);
    get(v.conflict_ranges);
    get(v.conflict_start);
    get(v.conflict_finish);
    get(v.start_time);
    get(v.finish_time);
    get(v.ready_time);
    get(v.duration_time);
  }
  void get(ScheduledTask& t) {
    get(t.id);
    get(t.ready);
    get(t.duration);
    get(t.width);
    get(t.start);
    get(t.finish);
    get(t.user);
  }
  void get(FormatNote& note) {
    get(note.key);
    get(note.lists_tasks);
    get(note.tasks);
    get(note.count);
    get(note.label);
    get(note.line);
    get(note.verdict_remark);
  }
  void get(Audit& a) {
    get_kind(a.verdict, Verdict::kError);
    get(a.message);
    get(a.violations);
    get(a.missing_tasks);
    get(a.unstarted_ready);
    get(a.m);
    get(a.n);
    get(a.lines_read);
    get(a.scheduled);
    get(a.time_scale);
    if (!known_time_scale(a.time_scale)) refuse("a time unit is neither seconds nor microseconds");
    get(a.notes);
  }
  void get(Distribution& d) {
    get(d.mean);
    get(d.median);
    get(d.p50);
    get(d.p90);
    get(d.p99);
    get(d.max);
  }
  void get(UserMeans& u) {
    get(u.mean_of_means);
    get(u.max_mean);
  }
  void get(UserFigures& u) {
    get(u.count);
    get(u.wait);
    get(u.bounded_slowdown);
  }
  void get(Metrics& m) {
    get(m.tasks);
    get(m.time_scale);
    if (!known_time_scale(m.time_scale)) refuse("a time unit is neither seconds nor microseconds");
    get(m.area);
    get(m.first_submit);
    get(m.first_start);
    get(m.last_finish);
    get(m.makespan);
    get(m.utilization);
    get(m.wait);
    get(m.turnaround);
    get(m.slowdown);
    get(m.slowdown_tasks);
    get(m.bounded_slowdown);
    get(m.tau);
    get(m.sum_completion);
    get(m.sum_turnaround);
    get(m.users);
  }
  void get(TaskColumns& c) {
    get(c.time_scale);
    if (!known_time_scale(c.time_scale)) refuse("a time unit is neither seconds nor microseconds");
    get(c.id);
    get(c.user);
    get(c.submit);
    get(c.start);
    get(c.finish);
    get(c.run);
    get(c.width);
    get(c.requested);
    get(c.estimate);
    get(c.wait);
    get(c.turnaround);
    get(c.slowdown);
    get(c.bounded_slowdown);
    const std::size_t rows = c.id.size();
    for (const std::size_t size :
         {c.user.size(), c.submit.size(), c.start.size(), c.finish.size(), c.run.size(), c.width.size(),
          c.requested.size(), c.estimate.size(), c.wait.size(), c.turnaround.size(), c.slowdown.size(),
          c.bounded_slowdown.size()}) {
      if (size != rows) refuse("the per-task columns differ in length");
    }
  }
  void get(ScheduleResult& r) {
    get(r.trace);
    get(r.schedule.label);
    get(r.schedule.file);
    get(r.schedule.audit);
    get(r.schedule.metrics);
    get(r.tasks);
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::string encode_result(const ScheduleResult& result) {
  Encoder encoder;
  encoder.put(result);
  return std::move(encoder.bytes);
}

ScheduleResult decode_result(std::string_view bytes) {
  if (!bytes.starts_with(kMagic)) {
    Decoder::refuse(bytes.starts_with("tessivo result ") ? "a version this tessivo does not read"
                                                         : "it does not begin as one");
  }
  Decoder decoder(bytes.substr(kMagic.size()));
  ScheduleResult result;
  decoder.get(result);
  if (!decoder.at_end()) Decoder::refuse("bytes follow its end");
  return result;
}

}  // namespace tessivo
