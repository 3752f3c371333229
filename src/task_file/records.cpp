#include "task_file/records.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "io/decimal.h"
#include "io/text.h"

namespace tessivo {

namespace {

// The first number of a line, after any white space: the id that the line
// begins with, when it begins with a number.
Decimal first_number(std::string_view line) {
  const char* const end = line.data() + line.size();
  return parse_decimal(skip_space(line.data(), end), end);
}

// The value of a field of the details: the number that begins it, or -1 when
// it does not begin with a number in the 32-bit range.
std::int32_t detail_value(const char* p, const char* end) {
  const Decimal number = parse_decimal(p, end);
  return number.status == DecimalStatus::kOk ? number.value : -1;
}

// Reads the details of a record line from `p`, the end of field 5's number:
// fields 6 to 12 are the words after field 5's, apart at white space, and
// the number that begins field 9 or 12 is its value; a field that is absent,
// or does not begin with a number in the 32-bit range, stands as -1. (By
// words, so that a fraction in an earlier field, as some logs write their
// average CPU time, does not shift the fields after it.) Words are counted
// eight bytes at a time, by the bytes that are not white space and follow
// one that is: logs pad their columns, and most of a line is blanks.
RecordDetails read_details(const char* p, const char* const end) {
  constexpr int kRequestedTimeWord = 9 - 5;  // the words after field 5's
  constexpr int kUserWord = 12 - 5;
  RecordDetails details;
  int words = 0;  // words begun so far
  std::uint64_t space_before = 0;  // 0x80 when the byte before q is white space
  for (const char* q = p; q < end; q += 8) {
    std::uint64_t bytes;
    if (end - q >= 8) {
      bytes = eight_bytes(q);
    } else {
      char padded[8];  // blanks after the line's end begin no word
      std::memset(padded, ' ', sizeof padded);
      std::memcpy(padded, q, static_cast<std::size_t>(end - q));
      bytes = eight_bytes(padded);
    }
    const std::uint64_t space = white_space_bytes(bytes);
    // The high bits of the bytes that begin a word, one after another.
    for (std::uint64_t starts = ~space & kHighBits & (space << 8 | space_before); starts != 0;
         starts &= starts - 1) {
      ++words;
      if (words == kRequestedTimeWord || words == kUserWord) {
        const std::int32_t value = detail_value(q + std::countr_zero(starts) / 8, end);
        if (words == kUserWord) {
          details.user = value;
          return details;
        }
        details.requested_time = value;
      }
    }
    space_before = space >> 56;
  }
  return details;
}

// Reads a record line, field by field: fields 1, 2, 4 and 5 into the id, the
// ready time, the processing time and the width; field 3 is read and
// dropped (kept only in the details), later fields are not read. Each number follows any run of white
// space and ends at the first character that is not a digit, where the next
// one is sought. Reading stops at the first field that is not a number, so
// that field and the later ones keep the values `record` held. `first` is the
// line's first number, already read (and in range). Returns the number of a
// field whose value is out of range, or 0. `details`, when given, gets the
// line's details (none unless its first five fields are numbers).
[[gnu::always_inline]] inline int convert(std::string_view line, Decimal first, TaskRecord& record,
            RecordDetails* details = nullptr) {
  if (details != nullptr) *details = RecordDetails{};
  if (first.status != DecimalStatus::kOk) return 0;
  record.id = first.value;
  std::int32_t* const targets[] = {&record.ready, nullptr, &record.duration, &record.width};
  const char* p = first.end;
  const char* const end = line.data() + line.size();
  int field = 1;
  std::int32_t wait = -1;
  for (std::int32_t* target : targets) {
    ++field;
    const Decimal number = parse_decimal(skip_space(p, end), end);
    if (number.status == DecimalStatus::kNone) return 0;
    if (target != nullptr) {
      if (number.status == DecimalStatus::kOutOfRange) return field;
      *target = number.value;
    } else if (number.status == DecimalStatus::kOk) {
      wait = number.value;
    }
    p = number.end;
  }
  if (details != nullptr) {
    *details = read_details(p, end);
    details->wait = wait;
  }
  return 0;
}

// The record phase, one record line after another. Each line is converted
// into the record at hand; the first number of the line after it is read
// ahead, since it decides whether reading ends; then the record is accepted
// or skipped. The record with which reading ends is accepted whatever it
// holds. A method that finds a number out of range tells the refusal and
// returns false. `kKeepLines` keeps each record's line number too: a reader
// of its own, so that the others carry no trace of it.
template <bool kKeepLines>
class RecordReader {
 public:
  RecordReader(LineReader& task_file, std::int32_t header_n, TaskFileSink& sink,
               RecordFields fields, TaskCount count)
      : task_file_(task_file),
        sink_(sink),
        counted_(count == TaskCount::kRecords),
        // Counted from the records, every line stands before the task count.
        header_n_(counted_ ? std::numeric_limits<std::int32_t>::max() : header_n),
        keep_details_(fields == RecordFields::kWithDetails),
        record_(fresh(0)) {
    records_.n = header_n_;
  }

  std::optional<Records> read() {
    line_ = task_file_.next_or_empty();
    if (!read_ahead()) return std::nullopt;
    if (ends_reading()) {
      // An empty line is never the record with which reading ends: then the
      // trace has no records at all.
      if (!line_.empty()) {
        if (!convert_line()) return std::nullopt;
        settle();
      }
    } else if (!read_up_to_n()) {
      return std::nullopt;
    }
    records_.table.build_index();
    sink_.records_read(records_.n, records_.counts);
    return std::move(records_);
  }

 private:
  // The lines from the one in hand until the record whose id equals n, or
  // the end of the file.
  bool read_up_to_n() {
    for (;;) {
      if (!convert_line()) return false;
      const bool line_was_empty = line_.empty();
      line_ = task_file_.next_or_empty();  // record_ holds all that is needed of the old line
      if (line_.empty()) {
        // The file ends (or an empty line stands) before the record with id
        // n: the current record is the last one.
        if (!line_was_empty) settle();
        if (counted_) {
          records_.n = largest_id_;
        } else {
          records_.n = next_id_;
          sink_.ended_early(records_.n);
        }
        return true;
      }
      if (!read_ahead()) return false;
      settle();
      if (ends_reading()) {
        if (!convert_line()) return false;
        settle();
        return true;
      }
    }
  }

  // Whether the line read ahead holds the record with which reading ends:
  // the one whose id is the header's task count.
  bool ends_reading() const { return !counted_ && next_id_ == records_.n; }

  // What a record index holds before any line is converted there: processing
  // time -1 below the header's task count, 0 elsewhere. A line that lacks a
  // field leaves that value in place; so does a skipped record, whose values
  // stay at its record index for the next line.
  TaskRecord fresh(std::int64_t index) const {
    return TaskRecord{0, 0, index < header_n_ ? -1 : 0, 0};
  }

  // Refuses the file for a number out of range in field `field` of the
  // line in hand.
  void refuse(std::int64_t field) {
    TaskFileProblem range;
    range.kind = TaskFileProblem::Kind::kOutOfRange;
    range.line = task_file_.line_number();
    range.field = field;
    sink_.refused(range);
  }

  bool convert_line() {
    const int field = convert(line_, first_, record_, keep_details_ ? &details_ : nullptr);
    if constexpr (kKeepLines) record_line_ = task_file_.line_number();
    if (field != 0) refuse(field);
    return field == 0;
  }

  bool read_ahead() {
    first_ = first_number(line_);
    if (first_.status == DecimalStatus::kOutOfRange) {
      refuse(1);
      return false;
    }
    if (first_.status == DecimalStatus::kOk) next_id_ = first_.value;
    return true;
  }

  // The skip test, then the record is accepted or skipped.
  void settle() {
    RecordCounts& counts = records_.counts;
    if (record_.ready < 0 || record_.duration < 0 || record_.width < 0) {
      ++counts.skipped;
      sink_.record_skipped(record_, counts.skipped);
      return;
    }
    if constexpr (kKeepLines) {
      records_.table.accept(record_, record_line_);
    } else {
      records_.table.accept(record_, keep_details_ ? &details_ : nullptr);
    }
    largest_id_ = std::max(largest_id_, record_.id);
    ++counts.accepted;
    if (record_.duration == 0) ++counts.zero_time;
    record_ = fresh(records_.table.size());
  }

  LineReader& task_file_;
  TaskFileSink& sink_;
  const bool counted_;  // TaskCount::kRecords
  const std::int32_t header_n_;
  const bool keep_details_;
  RecordDetails details_;     // of the line converted last, when kept
  std::int64_t record_line_ = 0;  // its line number, when kept
  Records records_;
  TaskRecord record_;         // the record at hand, at the next record index
  std::string_view line_;     // the line in hand
  Decimal first_{};           // its first number
  std::int32_t next_id_ = 0;  // the id that begins the line read last
  std::int32_t largest_id_ = 0;  // of the records accepted so far, from 0
};

}  // namespace

std::optional<Records> read_records(LineReader& task_file, std::int32_t header_n,
                                    TaskFileSink& sink, RecordFields fields, TaskCount count) {
  if (fields == RecordFields::kWithLines) return RecordReader<true>(task_file, header_n, sink, fields, count).read();
  return RecordReader<false>(task_file, header_n, sink, fields, count).read();
}

}  // namespace tessivo
