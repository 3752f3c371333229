#include "task_file/header.h"

#include <charconv>

#include "io/decimal.h"
#include "io/text.h"

namespace tessivo {

namespace {

constexpr int kValueField = 3;

// The value of a key line: the number at the start of its third word, words
// being separated by white space. kNone when the line has no third word or it
// does not begin with a number.
Decimal key_value(std::string_view line) {
  const char* p = line.data();
  const char* const end = p + line.size();
  for (int word = 1; word < kValueField; ++word) {
    p = skip_space(p, end);
    if (p == end) return {DecimalStatus::kNone, 0, p};
    p = skip_word(p, end);
  }
  p = skip_space(p, end);
  return parse_decimal(p, end);
}

bool is_comment(std::string_view line) { return !line.empty() && line.front() == ';'; }

// The value of the comment line "; KEY VALUE" (KEY with its colon), blanks
// allowed around both: VALUE, or nothing when the line is not of that form.
std::optional<std::string_view> clock_value(std::string_view line, std::string_view key) {
  const char* p = skip_space(line.data() + 1, line.data() + line.size());
  const char* const end = line.data() + line.size();
  if (std::string_view(p, static_cast<std::size_t>(end - p)).substr(0, key.size()) != key) {
    return std::nullopt;
  }
  p = skip_space(p + key.size(), end);
  const char* const value_end = skip_word(p, end);
  if (value_end == p || skip_space(value_end, end) != end) return std::nullopt;
  return std::string_view(p, static_cast<std::size_t>(value_end - p));
}

// Reads UnixStartTime and TimeZoneString from a comment line of the header
// into `clock`, where they are not known yet. Other lines pass unnoticed:
// only their first word is looked at.
void read_clock_key(std::string_view line, TraceClock& clock) {
  if (!clock.unix_start) {
    if (const auto value = clock_value(line, "UnixStartTime:")) {
      std::int64_t seconds = 0;
      const char* const end = value->data() + value->size();
      const auto [stop, error] = std::from_chars(value->data(), end, seconds);
      if (error == std::errc() && stop == end && seconds > 0 &&
          seconds <= TraceClock::kLatestUnixStart) {
        clock.unix_start = seconds;
      }
      return;
    }
  }
  if (clock.zone.empty()) {
    if (const auto value = clock_value(line, "TimeZoneString:")) {
      if (valid_zone_name(*value)) clock.zone = std::string(*value);
    }
  }
}

}  // namespace

std::optional<TaskCount> parse_task_count(std::string_view word) {
  if (word == "header") return TaskCount::kHeader;
  if (word == "records") return TaskCount::kRecords;
  return std::nullopt;
}

bool valid_zone_name(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '/') return false;
  for (const char c : name) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == '_' || c == '+' || c == '-' || c == '/';
    if (!allowed) return false;
  }
  return true;
}

std::optional<Header> read_header(LineReader& task_file, std::string_view task_file_name,
                                  TaskFileSink& sink, TaskCount count) {
  auto refuse = [&](const TaskFileProblem& found) -> std::optional<Header> {
    sink.refused(found);
    return std::nullopt;
  };
  // In the notation of the keys: m from MaxProcs and MaxNodes, n from MaxJobs
  // and MaxRecords.
  std::int32_t m = 0;
  std::int32_t max_nodes = 0;
  std::int32_t n = 0;
  std::int32_t max_records = 0;
  bool have_procs = false;
  bool have_nodes = false;
  const bool count_in_header = count == TaskCount::kHeader;
  bool have_count = !count_in_header;  // MaxJobs or MaxRecords, unless the records count
  TraceClock clock;

  auto processor_count_warning = [&] {
    const std::int32_t max_procs = m;
    if (max_nodes > m) m = max_nodes;
    sink.processor_counts_differ(max_nodes, max_procs, m);
  };
  auto task_count_warning = [&] {
    const std::int32_t max_jobs = n;
    if (max_records < n) n = max_records;
    sink.task_counts_differ(max_records, max_jobs, n);
  };

  while (!(have_procs && have_count && have_nodes)) {
    if (!is_comment(task_file.peek_or_empty())) {
      // MaxNodes is optional: without it the comment lines end the header,
      // and the line after them is the first record line.
      if (have_procs && have_count) return Header{m, n, std::move(clock)};
      TaskFileProblem missing;
      missing.lacks_processors = !have_procs;
      missing.lacks_task_count = !have_count;
      missing.file_name = std::string(task_file_name);
      return refuse(missing);
    }
    const std::string_view line = task_file.next_or_empty();
    read_clock_key(line, clock);

    auto has_key = [&](std::string_view key) { return has_header_key(line, key); };
    const bool procs = has_key("MaxProcs:");
    const bool nodes = has_key("MaxNodes:");
    const bool jobs = count_in_header && has_key("MaxJobs:");
    const bool records = count_in_header && has_key("MaxRecords:");
    if (!(procs || nodes || jobs || records)) continue;

    // Every key of the line takes the same value; a key without a readable
    // value still counts as read and leaves its variable as it was.
    const Decimal value = key_value(line);
    if (value.status == DecimalStatus::kOutOfRange) {
      TaskFileProblem range;
      range.kind = TaskFileProblem::Kind::kOutOfRange;
      range.line = task_file.line_number();
      range.field = kValueField;
      return refuse(range);
    }
    auto read_into = [&](std::int32_t& target) {
      if (value.status == DecimalStatus::kOk) target = value.value;
    };

    if (procs) {
      read_into(m);
      have_procs = true;
      if (have_nodes && m != max_nodes) processor_count_warning();
    }
    if (nodes) {
      read_into(max_nodes);
      have_nodes = true;
      if (have_procs && m != max_nodes) processor_count_warning();
    }
    if (jobs) {
      read_into(n);
      if (have_count && n != max_records) {
        task_count_warning();
      } else {
        have_count = true;
      }
    }
    if (records) {
      read_into(max_records);
      if (have_count && n != max_records) {
        task_count_warning();
      } else {
        have_count = true;
        n = max_records;
      }
    }
  }

  // Pass over the rest of the comment lines, reading the clock's keys only.
  while (is_comment(task_file.peek_or_empty())) read_clock_key(task_file.next_or_empty(), clock);
  return Header{m, n, std::move(clock)};
}

}  // namespace tessivo
