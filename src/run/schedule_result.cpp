#include "run/schedule_result.h"

#include <algorithm>
#include <bit>
#include <concepts>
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
  return value;
}

std::string result_json(const ScheduleResult& result) {
  return json_report(result.schedule.audit, result.schedule.metrics);
}

ComparisonTable results_table(std::span<const ScheduleResult* const> results,
                              std::span<const std::string> labels) {
  if (labels.size() != results.size()) throw std::invalid_argument("results_table: one label per result");
  std::vector<ComparisonRow> rows;
  rows.reserve(results.size());
  for (std::size_t k = 0; k < results.size(); ++k) rows.push_back(comparison_row(results[k]->schedule, labels[k]));
  return comparison_table(rows);
}

namespace {

// The first bytes of every encoded result: the format's name and version.
// A change to what is written changes the version.
constexpr std::string_view kMagic = "tessivo result 2\n";

// The fields of each part of a result, in the order they are written: the
// one list that both the writing and the reading follow. A field added to
// one of these structs is added here (and the version above changes).
template <class T, class U>
concept Is = std::same_as<std::remove_const_t<T>, U>;

template <class V, Is<FieldCheck> T>
void fields(V& v, T& c) {
  v(c.problem, c.field);
}
template <class V, Is<ProcessorRange> T>
void fields(V& v, T& r) {
  v(r.first, r.last);
}
template <class V, Is<Violation> T>
void fields(V& v, T& x) {
  v(x.kind, x.line, x.field, x.task, x.start, x.finish, x.ready, x.duration, x.width, x.processor, x.position,
    x.bound, x.conflict, x.count);
}
template <class V, Is<LineViolation> T>
void fields(V& v, T& x) {
  v(x.violation, x.message, x.processor, x.lowest, x.highest, x.ranges, x.conflict_ranges, x.conflict_start,
    x.conflict_finish);
}
template <class V, Is<ScheduledTask> T>
void fields(V& v, T& t) {
  v(t.id, t.ready, t.duration, t.width, t.start, t.finish, t.user);
}
template <class V, Is<FormatNote> T>
void fields(V& v, T& n) {
  v(n.key, n.lists_tasks, n.tasks, n.count, n.label, n.line, n.verdict_remark);
}
template <class V, Is<Audit> T>
void fields(V& v, T& a) {
  v(a.verdict, a.message, a.violations, a.missing_tasks, a.unstarted_ready, a.m, a.n, a.lines_read, a.scheduled,
    a.notes);
}
template <class V, Is<Distribution> T>
void fields(V& v, T& d) {
  v(d.mean, d.median, d.p50, d.p90, d.p99, d.max);
}
template <class V, Is<UserMeans> T>
void fields(V& v, T& u) {
  v(u.mean_of_means, u.max_mean);
}
template <class V, Is<UserFigures> T>
void fields(V& v, T& u) {
  v(u.count, u.wait, u.bounded_slowdown);
}
template <class V, Is<Metrics> T>
void fields(V& v, T& m) {
  v(m.tasks, m.area, m.first_submit, m.first_start, m.last_finish, m.makespan, m.utilization, m.wait,
    m.turnaround, m.slowdown, m.slowdown_tasks, m.bounded_slowdown, m.tau, m.sum_completion, m.sum_turnaround,
    m.users);
}
template <class V, Is<TaskColumns> T>
void fields(V& v, T& c) {
  v(c.precision, c.id, c.user, c.submit, c.start, c.finish, c.run, c.width, c.requested, c.estimate, c.wait,
    c.turnaround, c.slowdown, c.bounded_slowdown);
}
template <class V, Is<ScheduleResult> T>
void fields(V& v, T& r) {
  v(r.trace, r.schedule.label, r.schedule.file, r.schedule.audit, r.schedule.metrics, r.tasks);
}

// The last value of each enumeration a result holds: what a reader accepts.
constexpr FieldProblem last_value(FieldProblem) { return FieldProblem::kOutOfRange; }
constexpr Violation::Kind last_value(Violation::Kind) { return Violation::Kind::kOversubscribed; }
constexpr Verdict last_value(Verdict) { return Verdict::kError; }
constexpr TimePrecision last_value(TimePrecision) { return TimePrecision::kMicroseconds; }

// Writes the fields of a result, each in a fixed width, little-endian; a
// sequence is its length, then its elements; an optional value a flag, then
// the value when there is one.
class Encoder {
 public:
  std::string bytes{kMagic};

  template <class... T>
  void operator()(const T&... values) {
    (put(values), ...);
  }

 private:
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
  template <class T>
    requires(!std::is_arithmetic_v<T> && !std::is_enum_v<T>)
  void put(const T& value) {
    fields(*this, value);
  }
};

// Reads what the Encoder wrote, in the same order, refusing what it could
// not have written: a value past the end, a flag not 0 or 1, a kind out of
// its range, a length longer than the bytes left, a time unit neither
// seconds nor microseconds, per-task columns of different lengths. What is
// read back is then written again byte for byte.
class Decoder {
 public:
  explicit Decoder(std::string_view bytes) : bytes_(bytes) {}

  [[noreturn]] static void refuse(const std::string& why) {
    throw ResultFormatError("not a tessivo result: " + why);
  }
  bool at_end() const { return at_ == bytes_.size(); }

  template <class... T>
  void operator()(T&... values) {
    (get(values), ...);
  }

 private:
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
  template <class E>
    requires std::is_enum_v<E>
  void get(E& value) {
    std::underlying_type_t<E> raw{};
    get(raw);
    if (raw > static_cast<std::underlying_type_t<E>>(last_value(E{}))) refuse("a kind is out of range");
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
  // A length, which elements of a byte at least must fit in what is left.
  std::size_t length() {
    std::uint64_t count = 0;
    get(count);
    if (count > bytes_.size() - at_) refuse("a length runs past the end");
    return static_cast<std::size_t>(count);
  }
  void get(std::string& text) {
    const std::size_t size = length();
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
    const std::size_t count = length();
    values.clear();
    // Each element takes a byte at least: no more room than the bytes left
    // could fill as elements, whatever the length claims.
    values.reserve(std::min(count, (bytes_.size() - at_) / sizeof(T) + 1));
    for (std::size_t k = 0; k < count; ++k) {
      T value{};
      get(value);
      values.push_back(std::move(value));
    }
  }
  template <class T>
    requires(!std::is_arithmetic_v<T> && !std::is_enum_v<T>)
  void get(T& value) {
    fields(*this, value);
    check(value);
  }

  template <class T>
  static void check(const T&) {}
  static void check(const TaskColumns& c) {
    const std::size_t rows = c.id.size();
    for (const std::size_t size :
         {c.user.size(), c.submit.size(), c.start.size(), c.finish.size(), c.run.size(), c.width.size(),
          c.requested.size(), c.estimate.size(), c.wait.size(), c.turnaround.size(), c.slowdown.size(),
          c.bounded_slowdown.size()}) {
      if (size != rows) refuse("the per-task columns differ in length");
    }
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::string encode_result(const ScheduleResult& result) {
  Encoder encoder;
  encoder(result);
  return std::move(encoder.bytes);
}

ScheduleResult decode_result(std::string_view bytes) {
  if (!bytes.starts_with(kMagic)) {
    if (kMagic.starts_with(bytes) && !bytes.empty()) Decoder::refuse("it ends early");
    Decoder::refuse(bytes.starts_with("tessivo result ") ? "a version this tessivo does not read"
                                                         : "it does not begin as one");
  }
  Decoder decoder(bytes.substr(kMagic.size()));
  ScheduleResult result;
  decoder(result);
  if (!decoder.at_end()) Decoder::refuse("bytes follow its end");
  return result;
}

}  // namespace tessivo
