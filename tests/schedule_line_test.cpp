#include "schedule/schedule_line.h"

#include <string>

#include <gtest/gtest.h>

namespace tessivo {
namespace {

// "j start finish | procs..." for a line that reads, else "<problem> field <F>".
std::string parse(std::string_view text) {
  ScheduleLine line;
  const FieldCheck check = parse_schedule_line(text, line);
  std::string problem;
  switch (check.problem) {
    case FieldProblem::kMissing: problem = "missing field "; break;
    case FieldProblem::kNotNumber: problem = "not a number field "; break;
    case FieldProblem::kOutOfRange: problem = "out of range field "; break;
    case FieldProblem::kNone: break;
  }
  if (!problem.empty()) return problem.append(std::to_string(check.field));
  std::string out = std::to_string(line.j) + " " + std::to_string(line.start) + " " +
                    std::to_string(line.finish) + " |";
  for (const std::int32_t proc : line.processors) out.append(" ").append(std::to_string(proc));
  return out;
}

TEST(ParseScheduleLine, Fields) {
  const std::pair<std::string_view, std::string> cases[] = {
      {"7 120 170 1 3", "7 120 170 | 1 3"},
      {"7 120 170 1,3", "7 120 170 | 1 3"},
      {"7 120 170 1 , 3,", "7 120 170 | 1 3"},
      {",7,,120\t170\t1\t\t3 \t", "7 120 170 | 1 3"},
      {"7 120 170", "7 120 170 |"},
      {"+7 -5 0 12abc 4;", "7 -5 0 | 12 4"},
      {"-2147483648 2147483647 0 0", "-2147483648 2147483647 0 | 0"},
      {std::string_view("1 0 10\0x 2", 10), "1 0 10 | 2"},
      {"1 0", "missing field 3"},
      {"1", "missing field 2"},
      {" , \t", "missing field 1"},
      {"a", "not a number field 1"},
      {"1 0 10 1 - 2", "not a number field 5"},
      {"1 0 10 1 2 +", "not a number field 6"},
      {"1 0 10 1 x 99999999999", "not a number field 5"},
      {"1 0 2147483648 x", "out of range field 3"},
      {"1 0 10 1 -2147483649", "out of range field 5"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse(text), expected) << text;
}

TEST(ParseScheduleLine, ReusesTheProcessorList) {
  ScheduleLine line;
  parse_schedule_line("1 0 10 4 5 6", line);
  parse_schedule_line("2 0 10 9", line);
  EXPECT_EQ(line.processors, std::vector<std::int32_t>{9});
}

}  // namespace
}  // namespace tessivo
