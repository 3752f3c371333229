#include "task_file/header.h"

#include "io/decimal.h"
#include "io/text.h"
#include "task_file/task_file_error.h"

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

}  // namespace

std::optional<Header> read_header(LineReader& infile_t, std::string_view task_file_name,
                                  Report& out) {
  std::int32_t m = 0;
  std::int32_t m1 = 0;
  std::int32_t n = 0;
  std::int32_t n1 = 0;
  bool found_m = false;
  bool found_mn = false;
  bool found_n = false;

  auto processor_count_warning = [&] {
    out << "Warning: MaxNodes=" << m1 << " different than MaxProcs=" << m << " ";
    if (m1 > m) m = m1;
    out << "choosing " << m << " as processor number\n";
  };
  auto task_count_warning = [&] {
    out << "Warning: MaxRecords=" << n1 << " different than MaxJobs=" << n << " ";
    if (n1 < n) n = n1;
    out << "choosing " << n << " as task number\n";
  };

  std::string_view line;
  while (!(found_m && found_n && found_mn)) {
    line = infile_t.next_or_empty();
    if (line.empty() || line.front() != ';') {
      // MaxNodes is optional: without it the comment lines end the header,
      // and the line after them is the first record line.
      if (found_m && found_n) return Header{m, n, line};
      out << "can't find ";
      if (!found_m) out << " MaxProcs ";
      if (!found_n) out << " MaxJobs";
      out << "in file " << task_file_name << "header \n";
      return std::nullopt;
    }

    auto has_key = [&](std::string_view key) { return line.find(key) != std::string_view::npos; };
    const bool procs = has_key("MaxProcs:");
    const bool nodes = has_key("MaxNodes:");
    const bool jobs = has_key("MaxJobs:");
    const bool records = has_key("MaxRecords:");
    if (!(procs || nodes || jobs || records)) continue;

    // Every key of the line takes the same value; a key without a readable
    // value still counts as read and leaves its variable as it was.
    const Decimal value = key_value(line);
    if (value.status == DecimalStatus::kOutOfRange) {
      report_out_of_range(out, infile_t.line_number(), kValueField);
      return std::nullopt;
    }
    auto read_into = [&](std::int32_t& target) {
      if (value.status == DecimalStatus::kOk) target = value.value;
    };

    if (procs) {
      read_into(m);
      found_m = true;
      if (found_mn && m != m1) processor_count_warning();
    }
    if (nodes) {
      read_into(m1);
      found_mn = true;
      if (found_m && m != m1) processor_count_warning();
    }
    if (jobs) {
      read_into(n);
      if (found_n && n != n1) {
        task_count_warning();
      } else {
        found_n = true;
      }
    }
    if (records) {
      read_into(n1);
      if (found_n && n != n1) {
        task_count_warning();
      } else {
        found_n = true;
        n = n1;
      }
    }
  }

  // Pass over the rest of the comment lines; at least one more line is read.
  do {
    line = infile_t.next_or_empty();
  } while (!line.empty() && line.front() == ';');
  return Header{m, n, line};
}

}  // namespace tessivo
