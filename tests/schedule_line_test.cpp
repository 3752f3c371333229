/*
 * Feeds single lines of text to parse_schedule_line and checks the ScheduleLine it fills and the
 * FieldCheck it returns. The tables of plain values and errors go through a helper that turns
 * either result into one string. The other tests read the line directly, for the ranges that
 * processors are stored in and for the flags that say whether the text is already in the report's
 * form. One test parses twice into the same object, because a line may be reused.
 */
#include "schedule/schedule_line.h"

#include <string>
#include <tuple>

#include <gtest/gtest.h>

namespace tessivo {
namespace {

// "j start finish | procs..." for a line that reads, else "<problem> field <F>".
std::string parse(std::string_view text) {
  // Fields are numbered from 1: id, start, finish, then the processors from 4 on. After an error
  // the line's contents are not looked at.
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
  std::string out = std::to_string(line.id) + " " + std::to_string(line.start) + " " +
                    std::to_string(line.finish) + " |";
  for (const std::int32_t proc : line.processors()) out.append(" ").append(std::to_string(proc));
  return out;
}

// Spaces, tabs and commas separate fields in any number, and text after a number's digits is
// ignored up to the next separator. Leading zeros do not count towards the 32-bit range. The first
// field at fault is the one named, so "1 0 2147483648 x" reports field 3. The case with an
// explicit length holds a NUL, which is ignored like other trailing text and does not end the
// line.
TEST(ParseScheduleLine, Fields) {
  const std::pair<std::string_view, std::string> cases[] = {
      {"7 120 170 1 3", "7 120 170 | 1 3"},
      {"7 120 170 1,3", "7 120 170 | 1 3"},
      {"7 120 170 1 , 3,", "7 120 170 | 1 3"},
      {",7,,120\t170\t1\t\t3 \t", "7 120 170 | 1 3"},
      {"7 120 170", "7 120 170 |"},
      {"+7 -5 0 12abc 4;", "7 -5 0 | 12 4"},
      {"-2147483648 2147483647 0 0", "-2147483648 2147483647 0 | 0"},
      {"1 -00000000000000000002 0 000000000000", "1 -2 0 | 0"},
      {"1 0 00000000002147483648", "out of range field 3"},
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

// A line whose processor list is written exactly as the report writes it can
// be echoed by copying its text.
TEST(ParseScheduleLine, CanonicalProcessorText) {
  // Separators between the first three fields and after the last processor do not matter. Between
  // processors just one space will do, and each number must be in its shortest form.
  const std::tuple<std::string_view, bool, std::string_view> cases[] = {
      {"1 0 10 1 2 3", true, "1 2 3"},
      {"1\t0,,10   0 -5 2147483647 , ", true, "0 -5 2147483647"},
      {"1 0 10", true, ""},
      {"1 0 10 1  2", false, ""},
      {"1 0 10 1,2", false, ""},
      {"1 0 10 1\t2", false, ""},
      {"1 0 10 01 2", false, ""},
      {"1 0 10 +1", false, ""},
      {"1 0 10 -0", false, ""},
      {"1 0 10 1x 2", false, ""},
  };
  for (const auto& [text, exact, processors] : cases) {
    ScheduleLine line;
    // A failed assertion ends the whole test, as the checks below need a line that was read.
    ASSERT_EQ(parse_schedule_line(text, line).problem, FieldProblem::kNone) << text;
    EXPECT_TRUE(line.head_text_exact) << text;
    // The texts of the id and the finish are kept without the separators around them.
    EXPECT_EQ(std::string(line.head_text[0]) + "|" + std::string(line.head_text[2]), "1|10") << text;
    EXPECT_EQ(line.processors_text_exact, exact) << text;
    if (exact) {
      EXPECT_EQ(line.processors_text, processors) << text;
    }
  }
}

// Consecutive processors are read as text compared with the number expected
// next; whatever breaks the run (a gap, a carry into one more digit, a number
// written otherwise, other separators, the line's end) must read as any
// other number does.
TEST(ParseScheduleLine, RunsOfConsecutiveProcessors) {
  // A range ends wherever the next number is not one higher, so repeated numbers open a new range
  // and the order of the line is kept. In the last case 105 is expected after 104 and the text
  // goes on with 1050: matching the digits alone is not enough, the number must also end there.
  const std::tuple<std::string_view, bool, std::string> cases[] = {
      {"1 0 10 7 8 9 10 11 12 98 99 100 101 102 998 999 1000 1001 1002", true,
       "7-12 98-102 998-1002"},
      {"1 0 10 108 109 110 111 1198 1199 1200 1201 1202 1203", true, "108-111 1198-1203"},
      {"1 0 10 9999997 9999998 9999999 10000000 10000001 10000002", true, "9999997-10000002"},
      {"1 0 10 -3 -2 -1 0 1 2 3 4 5 6", true, "-3-6"},
      {"1 0 10 2147483645 2147483646 2147483647", true, "2147483645-2147483647"},
      {"1 0 10 4 5 6 7 8 9 10 11 12 13 ", true, "4-13"},
      {"1 0 10 4 5 6 7 8 9 10 11 12 13\t,", true, "4-13"},
      {"1 0 10 4 5 6 7 08 9 10 11 12 13", false, "4-13"},
      {"1 0 10 4 5 6 7 +8 9 10 11 12 13", false, "4-13"},
      {"1 0 10 4 5 6 7 8x 9 10 11 12 13", false, "4-13"},
      {"1 0 10 4 5 6 7 8  9 10 11 12 13", false, "4-13"},
      {"1 0 10 4 5 6 7 8 ,9 10 11 12 13", false, "4-13"},
      {"1 0 10 4 5 6 7 8,9 10 11 12 13", false, "4-13"},
      {"1 0 10 4 5 6 7 8 10 11 12 13 14", true, "4-8 10-14"},
      {"1 0 10 4 5 6 7 8 7 8 9 10 11 12", true, "4-8 7-12"},
      {"1 0 10 100 101 102 103 104 1050 106", true, "100-104 1050-1050 106-106"},
  };
  for (const auto& [text, exact, ranges] : cases) {
    ScheduleLine line;
    ASSERT_EQ(parse_schedule_line(text, line).problem, FieldProblem::kNone) << text;
    std::string got;
    std::int64_t count = 0;
    for (const ProcessorRange& range : line.processor_ranges) {
      if (!got.empty()) got += ' ';
      got.append(std::to_string(range.first)).append("-").append(std::to_string(range.last));
      // Widened before the subtraction, since the distance between two 32-bit numbers may not fit
      // in 32 bits.
      count += std::int64_t{range.last} - range.first + 1;
    }
    EXPECT_EQ(got, ranges) << text;
    EXPECT_EQ(line.processor_count, count) << text;
    EXPECT_EQ(line.processors_text_exact, exact) << text;
    if (exact) {
      const std::string_view all = text;
      // Each text here starts with the seven characters "1 0 10 ", so the list begins at 7 and
      // ends at the last digit. With that digit at index 29 the length is 29 - 6 = 23.
      EXPECT_EQ(line.processors_text, all.substr(7, all.find_last_of("0123456789") - 6)) << text;
    }
  }
  // A field at fault in the middle of a run is named by its number.
  EXPECT_EQ(parse("1 0 10 4 5 6 7 8 9 10 11 12 x 14"), "not a number field 13");
  EXPECT_EQ(parse("1 0 10 4 5 6 7 8 9 10 11 12 13 99999999999 15 16 17"), "out of range field 14");
}

TEST(ParseScheduleLine, CanonicalHead) {
  // Each text has one leading field written otherwise than the report would write it: a leading
  // zero, a plus sign, a minus zero or text after the digits. The line still reads, but its text
  // cannot be copied.
  for (const std::string_view text : {"01 0 10", "+1 0 10", "1 -0 10", "1 0 10x", "1 0 10abc 4"}) {
    ScheduleLine line;
    ASSERT_EQ(parse_schedule_line(text, line).problem, FieldProblem::kNone) << text;
    EXPECT_FALSE(line.head_text_exact) << text;
  }
}

TEST(ParseScheduleLine, ReusesTheProcessorList) {
  ScheduleLine line;
  parse_schedule_line("1 0 10 4 5 6", line);
  parse_schedule_line("2 0 10 9", line);
  // The second line is shorter, so processors kept from the first would show up here.
  EXPECT_EQ(line.processors(), std::vector<std::int32_t>{9});
}

}  // namespace
}  // namespace tessivo
