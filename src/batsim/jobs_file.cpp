/*
 * Turns the lines of a jobs.csv into typed rows. jobs_columns maps the header's names to positions
 * once; a JobsRowReader built on that map then takes each line in two steps, split cutting it into
 * fields and read converting the ones a check needs. The fields are views into the caller's line,
 * or into unquoted_, so the line must stay alive and unchanged until workload and read are done
 * with it, and the next split replaces them.
 */
#include "batsim/jobs_file.h"

#include "io/byte_order_mark.h"
#include "io/decimal.h"
#include "io/fixed_point.h"

namespace tessivo {

namespace {

// The first field of a line, up to its first comma, without its quotes.
std::string_view first_field(std::string_view line) {
  std::string_view field = line.substr(0, line.find(','));
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
    field = field.substr(1, field.size() - 2);
  }
  return field;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

using Kind = JobsFieldProblem::Kind;

// A whole number of the 32-bit range, the field as a whole.
Kind read_whole(std::string_view text, std::int32_t& value) {
  const Decimal read = parse_decimal(text.data(), text.data() + text.size());
  // The number must end where the field does, so "12a" is refused instead of being read as 12.
  // `value` is written on success only.
  if (read.status == DecimalStatus::kNone || read.end != text.data() + text.size()) return Kind::kNotNumber;
  if (read.status == DecimalStatus::kOutOfRange) return Kind::kOutOfRange;
  value = read.value;
  return Kind::kNone;
}

Kind read_time(std::string_view text, std::int64_t& microseconds) {
  if (text.empty()) return Kind::kMissing;
  const FixedPoint read = parse_seconds(text);
  if (read.status == FixedPointStatus::kNotNumber) return Kind::kNotNumber;
  if (read.status == FixedPointStatus::kOutOfRange) return Kind::kOutOfRange;
  microseconds = read.microseconds;
  return Kind::kNone;
}

// An interval set, "1-3 5 7": ranges a-b (a <= b) or single numbers,
// separated by blanks; empty for no processor.
Kind read_interval_set(std::string_view text, std::vector<ProcessorRange>& ranges,
                       std::int64_t& count) {
  // Takes one number or range per turn: "1-3 5 7" appends 1-3, 5-5 and 7-7 and counts 3 + 1 + 1 =
  // 5. On a fault the ranges read so far stay in `ranges`, and read cuts them off again.
  const char* p = text.data();
  const char* const end = p + text.size();
  count = 0;
  while (p != end) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    if (!is_digit(*p)) return Kind::kNotIntervalSet;
    const Decimal first = parse_decimal(p, end);
    if (first.status == DecimalStatus::kOutOfRange) return Kind::kOutOfRange;
    ProcessorRange range{first.value, first.value};
    p = first.end;
    if (p != end && *p == '-') {
      ++p;
      if (p == end || !is_digit(*p)) return Kind::kNotIntervalSet;
      const Decimal last = parse_decimal(p, end);
      if (last.status == DecimalStatus::kOutOfRange) return Kind::kOutOfRange;
      // A backward range such as 7-5 is refused here, as its count would be 5 - 7 + 1 = -1.
      if (last.value < range.first) return Kind::kNotIntervalSet;
      range.last = last.value;
      p = last.end;
    }
    // Only a blank or the end may follow, which stops "1-3-5" at its second dash and "1,2" at its
    // comma.
    if (p != end && *p != ' ') return Kind::kNotIntervalSet;
    ranges.push_back(range);
    // Widened before subtracting, as 0-2147483647 holds 2147483648 processors, one more than 32
    // signed bits can count. Overlaps are not merged: "1-3 3" counts 4.
    count += std::int64_t{range.last} - range.first + 1;
  }
  return Kind::kNone;
}

}  // namespace

bool is_jobs_csv_header(std::string_view first_line) { return first_field(first_line) == "job_id"; }

std::optional<JobsColumns> jobs_columns(std::string_view header, std::string& error) {
  // A byte-order mark left in place would become part of the first name, which would then match no
  // known one.
  header = without_byte_order_mark(header);
  JobsColumns columns;
  int index = 0;
  std::size_t start = 0;
  // The header's names, in order, as the reader split them.
  for (;;) {
    std::size_t comma = header.find(',', start);
    std::string_view name = header.substr(start, comma == std::string_view::npos ? header.npos : comma - start);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    const std::pair<std::string_view, int*> known[] = {
        {"job_id", &columns.job_id},
        {"workload_name", &columns.workload_name},
        {"starting_time", &columns.starting_time},
        {"finish_time", &columns.finish_time},
        {"execution_time", &columns.execution_time},
        {"allocated_resources", &columns.resources},
        {"final_state", &columns.final_state},
        {"success", &columns.success},
    };
    // A slot is filled only while it is kAbsent, so of two columns with the same name the first
    // counts.
    for (const auto& [known_name, slot] : known) {
      if (name == known_name && *slot == JobsColumns::kAbsent) *slot = index;
    }
    // Shares its slot with allocated_resources, so whichever name comes first in the header is
    // used; resources_name keeps it for the messages of read.
    if (name == "allocated_processors" && columns.resources == JobsColumns::kAbsent) {
      columns.resources = index;
      columns.resources_name = "allocated_processors";
    }
    ++index;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  const auto missing = [&](const char* what) {
    error = std::string("line 1 of the jobs file: no column ") + what;
    return std::nullopt;
  };
  if (columns.job_id == JobsColumns::kAbsent) return missing("job_id");
  if (columns.starting_time == JobsColumns::kAbsent) return missing("starting_time");
  if (columns.finish_time == JobsColumns::kAbsent && columns.execution_time == JobsColumns::kAbsent) {
    return missing("finish_time (nor execution_time)");
  }
  if (columns.resources == JobsColumns::kAbsent) {
    return missing("allocated_resources (nor allocated_processors)");
  }
  if (columns.final_state == JobsColumns::kAbsent && columns.success == JobsColumns::kAbsent) {
    return missing("final_state (nor success)");
  }
  return columns;
}

std::string jobs_field_problem_text(const JobsFieldProblem& problem) {
  std::string text = std::string("field ") + problem.field;
  switch (problem.kind) {
    case Kind::kNone: break;
    case Kind::kMissing: text += " is missing"; break;
    case Kind::kNotNumber: text += " is not a number"; break;
    case Kind::kOutOfRange: text += " is out of range"; break;
    case Kind::kNotIntervalSet: text += " is not an interval set"; break;
    case Kind::kNotFinalState: text += " is not a final state"; break;
  }
  return text;
}

// Cuts at the commas outside quotes: a,"b,c",d gives three fields, the second being b,c. A comma
// that ends the line opens one more, empty field, so "a," has two.
bool JobsRowReader::split(std::string_view text) {
  fields_.clear();
  unquoted_.clear();
  if (text.empty()) return false;
  std::size_t p = 0;
  for (;;) {
    if (p < text.size() && text[p] == '"') {
      // A quoted field: up to the quote that closes it; "" stands for ".
      std::size_t close = p + 1;
      bool doubled = false;
      for (;;) {
        close = text.find('"', close);
        // Stops at a quote that is not followed by another, or when none is left. The size is
        // tested before text[close + 1] is read, as the closing quote may be the line's last byte.
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != '"') break;
        doubled = true;
        close += 2;
      }
      if (close == std::string_view::npos) {
        // No closing quote: the rest of the line, as it is.
        fields_.push_back(text.substr(p));
        return true;
      }
      std::string_view inside = text.substr(p + 1, close - p - 1);
      if (doubled) {
        // The text without its doubled quotes needs storage of its own. In a deque, emplace_back
        // leaves earlier elements in place; a growing vector would move short strings and leave
        // the views in fields_ dangling.
        std::string& plain = unquoted_.emplace_back();
        for (std::size_t k = 0; k < inside.size(); ++k) {
          plain += inside[k];
          // Quotes inside the field come in pairs only, so the character after a copied one is its
          // twin: a""b becomes a"b.
          if (inside[k] == '"') ++k;
        }
        inside = plain;
      }
      fields_.push_back(inside);
      p = close + 1;
      // What follows the closing quote up to the comma is dropped.
      const std::size_t comma = text.find(',', p);
      if (comma == std::string_view::npos) return true;
      p = comma + 1;
      continue;
    }
    const std::size_t comma = text.find(',', p);
    if (comma == std::string_view::npos) {
      fields_.push_back(text.substr(p));
      return true;
    }
    fields_.push_back(text.substr(p, comma - p));
    p = comma + 1;
  }
}

std::string_view JobsRowReader::field(int column) const {
  // A column the header lacks and a row that ends early both give an empty view, so workload can
  // ask without checking first.
  if (column < 0 || static_cast<std::size_t>(column) >= fields_.size()) return {};
  return fields_[static_cast<std::size_t>(column)];
}

std::string_view JobsRowReader::workload() const { return field(columns_.workload_name); }

// Reads the id, the state, the times and then the processors, and returns at the first fault; what
// comes after it in that order is left as it was in `row`. row.line is not set here.
JobsFieldProblem JobsRowReader::read(JobsRow& row, std::vector<ProcessorRange>& ranges) const {
  const auto present = [&](int column) {
    return column != JobsColumns::kAbsent && static_cast<std::size_t>(column) < fields_.size();
  };
  JobsFieldProblem problem;
  const auto fail = [&](Kind kind, const char* name) {
    problem.kind = kind;
    problem.field = name;
    return problem;
  };

  if (!present(columns_.job_id) || field(columns_.job_id).empty()) return fail(Kind::kMissing, "job_id");
  if (const Kind kind = read_whole(field(columns_.job_id), row.id); kind != Kind::kNone) {
    return fail(kind, "job_id");
  }
  problem.id_read = true;

  // The state decides which fields are read.
  bool success_only = false;
  if (columns_.final_state != JobsColumns::kAbsent) {
    if (!present(columns_.final_state)) return fail(Kind::kMissing, "final_state");
    const std::string_view state = field(columns_.final_state);
    const std::pair<std::string_view, JobState> states[] = {
        {"COMPLETED_SUCCESSFULLY", JobState::kCompleted},
        {"COMPLETED_WALLTIME_REACHED", JobState::kWalltimeReached},
        {"COMPLETED_KILLED", JobState::kKilled},
        {"COMPLETED_FAILED", JobState::kFailed},
        {"REJECTED", JobState::kRejected},
    };
    bool known = false;
    for (const auto& [name, value] : states) {
      if (state == name) {
        row.state = value;
        known = true;
      }
    }
    if (!known) return fail(state.empty() ? Kind::kMissing : Kind::kNotFinalState, "final_state");
  } else {
    if (!present(columns_.success) || field(columns_.success).empty()) return fail(Kind::kMissing, "success");
    const std::string_view success = field(columns_.success);
    if (success != "0" && success != "1") return fail(Kind::kNotNumber, "success");
    // A 0 does not say why the job ended: it counts as kKilled for now and becomes kRejected below
    // if the row has no start.
    row.state = success == "1" ? JobState::kCompleted : JobState::kKilled;
    success_only = true;
  }
  // Returns before the times and processors are looked at, so a rejected row may leave them empty.
  if (row.state == JobState::kRejected) return problem;
  if (success_only && row.state == JobState::kKilled && field(columns_.starting_time).empty()) {
    row.state = JobState::kRejected;  // an older file's rejected job: no times
    return problem;
  }

  if (!present(columns_.starting_time)) return fail(Kind::kMissing, "starting_time");
  if (const Kind kind = read_time(field(columns_.starting_time), row.start); kind != Kind::kNone) {
    return fail(kind, "starting_time");
  }
  if (columns_.finish_time != JobsColumns::kAbsent) {
    if (!present(columns_.finish_time)) return fail(Kind::kMissing, "finish_time");
    if (const Kind kind = read_time(field(columns_.finish_time), row.finish); kind != Kind::kNone) {
      return fail(kind, "finish_time");
    }
  } else {
    std::int64_t execution = 0;
    if (!present(columns_.execution_time)) return fail(Kind::kMissing, "execution_time");
    if (const Kind kind = read_time(field(columns_.execution_time), execution); kind != Kind::kNone) {
      return fail(kind, "execution_time");
    }
    // A start of 1.5 s and an execution time of 2 s give 1500000 + 2000000 = 3500000 microseconds.
    row.finish = row.start + execution;
  }
  const char* const resources = columns_.resources_name;
  if (!present(columns_.resources)) return fail(Kind::kMissing, resources);
  // Taken before anything is appended: with 4 ranges already in the list, a row with "1-3 5" gets
  // first_range 4 and range_count 2. An index stays valid when the list grows, unlike a pointer.
  row.first_range = static_cast<std::uint32_t>(ranges.size());
  const Kind kind = read_interval_set(field(columns_.resources), ranges, row.processor_count);
  row.range_count = static_cast<std::uint32_t>(ranges.size() - row.first_range);
  if (kind != Kind::kNone) {
    // Drops what a faulty set left behind, so the shared list ends where it did before this row.
    ranges.resize(row.first_range);
    row.range_count = 0;
    return fail(kind, resources);
  }
  return problem;
}

}  // namespace tessivo
