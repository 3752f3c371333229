#include "task_file/records.h"

#include "io/decimal.h"
#include "io/text.h"
#include "task_file/task_file_error.h"

namespace tessivo {

namespace {

// The first number of a line, after any white space: the id that the line
// begins with, when it begins with a number.
Decimal first_number(std::string_view line) {
  const char* const end = line.data() + line.size();
  return parse_decimal(skip_space(line.data(), end), end);
}

// Reads a record line, field by field: fields 1, 2, 4 and 5 into `id`, `r`,
// `p` and `size`; field 3 is read and dropped, later fields are not read. Each
// number follows any run of white space and ends at the first character that
// is not a digit, where the next one is sought. Reading stops at the first
// field that is not a number, so that field and the later ones keep the values
// `record` held. `first` is the line's first number, already read (and in
// range). Returns the number of a field whose value is out of range, or 0.
int convert(std::string_view line, Decimal first, TaskRecord& record) {
  if (first.status != DecimalStatus::kOk) return 0;
  record.id = first.value;
  std::int32_t* const targets[] = {&record.r, nullptr, &record.p, &record.size};
  const char* p = first.end;
  const char* const end = line.data() + line.size();
  int field = 1;
  for (std::int32_t* target : targets) {
    ++field;
    const Decimal number = parse_decimal(skip_space(p, end), end);
    if (number.status == DecimalStatus::kNone) break;
    if (target != nullptr) {
      if (number.status == DecimalStatus::kOutOfRange) return field;
      *target = number.value;
    }
    p = number.end;
  }
  return 0;
}

}  // namespace

std::optional<RecordCounts> read_records(LineReader& infile_t, std::string_view ohneline,
                                         std::int32_t& n, TaskTable& table, Report& out) {
  const std::int32_t header_n = n;
  RecordCounts counts;
  // What a record index holds before any line is converted there: processing
  // time -1 below the header's task count, 0 elsewhere. A line that lacks a
  // field leaves that value in place; so does a skipped record, whose values
  // stay at its record index for the next line.
  auto fresh = [header_n](std::int64_t index) {
    return TaskRecord{0, 0, index < header_n ? -1 : 0, 0};
  };
  TaskRecord record = fresh(0);
  std::int32_t j = 0;  // the id that begins the line read last

  // The line in hand, its number, and its first number, read ahead.
  std::string_view line = ohneline;
  std::int64_t line_number = infile_t.line_number();
  Decimal first{};

  auto convert_line = [&] {
    const int field = convert(line, first, record);
    if (field != 0) report_out_of_range(out, line_number, field);
    return field == 0;
  };
  auto read_ahead = [&] {
    first = first_number(line);
    if (first.status == DecimalStatus::kOutOfRange) {
      report_out_of_range(out, line_number, 1);
      return false;
    }
    if (first.status == DecimalStatus::kOk) j = first.value;
    return true;
  };
  // The skip test, then the record is accepted or skipped.
  auto settle = [&] {
    if (record.r < 0 || record.p < 0 || record.size < 0) {
      ++counts.skiped;
      out << "skipping " << counts.skiped << " id:" << record.id << " r_j:" << record.r
          << " p_j:" << record.p << " size_j:" << record.size << "\n";
      return;
    }
    table.accept(record);
    ++counts.goodtasks;
    if (record.p == 0) ++counts.zerotasks;
    record = fresh(table.size());
  };

  if (!read_ahead()) return std::nullopt;
  if (j == n) {
    // An empty line is never the record with which reading ends: then the
    // trace has no records at all.
    if (!line.empty()) {
      if (!convert_line()) return std::nullopt;
      settle();
    }
  } else {
    for (;;) {
      if (!convert_line()) return std::nullopt;
      const bool line_was_empty = line.empty();
      line = infile_t.next_or_empty();  // `record` holds all that is needed of the old line
      if (line.empty()) {
        // The file ends (or an empty line stands) before the record with id
        // `n`: the current record is the last one.
        if (!line_was_empty) settle();
        out << "Warning: a task with id==MaxJobs/MaxRecords not found. Reducing task number to "
               "the last id found: "
            << j << "\n";
        n = j;
        break;
      }
      line_number = infile_t.line_number();
      if (!read_ahead()) return std::nullopt;
      settle();
      if (j == n) {
        if (!convert_line()) return std::nullopt;
        settle();
        break;
      }
    }
  }
  table.build_index();

  out << "read up to task id: " << n << " total tasks: " << counts.goodtasks
      << " zero processing time tasks: " << counts.zerotasks
      << " nonzero tasks: " << counts.goodtasks - counts.zerotasks << " skipped: " << counts.skiped
      << "\n";
  return counts;
}

}  // namespace tessivo
