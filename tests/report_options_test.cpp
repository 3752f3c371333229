/*
 * Checks how command lines are parsed by turning each result into one string: parse_args gives the
 * options as text, or the error message, and the tests compare it whole. A single comparison thus
 * covers the defaults as well as the values given, and for a refused command line the exact
 * wording.
 */
#include "cli/report_options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tessivo {
namespace {

// The options of a command line, as text, or "error: <message>".
std::string parse_args(std::vector<const char*> args) {
  // The parser takes a full argument list, with the program's name in front of the first real
  // argument.
  args.insert(args.begin(), "tessivo-report");
  std::string error;
  const auto options = parse_report_options(args, error);
  if (!options) return "error: " + error;
  // Unset files read "none", and std::to_string gives tau six decimals, hence 10.000000 for the
  // default. Options that are not written out here, such as --html or --from, do not show in the
  // result.
  std::string text = std::string(options->all ? "all " : "") + "json=" + options->json.value_or("none") +
                     " csv=" + options->csv.value_or("none") + " tau=" + std::to_string(options->tau) +
                     " files=" + options->task_file;
  for (const std::string& schedule : options->schedule_files) text += "," + schedule;
  // Written as the enumerator's number, so the expected text depends on the order of the
  // enumerators: latex is 2.
  if (options->table) text += " table=" + std::to_string(static_cast<int>(*options->table));
  for (const std::string& label : options->labels) text += " label=" + label;
  // Only the records choice is written, so --task-count=header gives the same text as leaving the
  // option out.
  if (options->task_count == TaskCount::kRecords) text += " count=records";
  return text;
}

TEST(ReportOptions, AnyOrderBeforeTheFiles) {
  EXPECT_EQ(parse_args({"t.swf", "s.txt"}), "json=none csv=none tau=10.000000 files=t.swf,s.txt");
  EXPECT_EQ(parse_args({"--tau", "2.5", "--all", "--json=-", "--csv", "j.csv", "t.swf", "s.txt"}),
            "all json=- csv=j.csv tau=2.500000 files=t.swf,s.txt");
  // After "--" a word that begins with dashes is a file name, not an option.
  EXPECT_EQ(parse_args({"--", "--odd-name", "s.txt"}),
            "json=none csv=none tau=10.000000 files=--odd-name,s.txt");
  // Several schedules, named in order.
  EXPECT_EQ(parse_args({"--table", "latex", "t.swf", "a", "--label", "A", "b", "--label=B"}),
            "json=none csv=none tau=10.000000 files=t.swf,a,b table=2 label=A label=B");
  EXPECT_EQ(parse_args({"--task-count", "records", "t.swf", "s.txt"}),
            "json=none csv=none tau=10.000000 files=t.swf,s.txt count=records");
  EXPECT_EQ(parse_args({"--task-count=header", "t.swf", "s.txt"}),
            "json=none csv=none tau=10.000000 files=t.swf,s.txt");
}

TEST(ReportOptions, Errors) {
  EXPECT_EQ(parse_args({"t.swf"}), "error: needs a task file and a schedule file");
  // The first of the three files is the task file, which leaves two schedules for the one label.
  EXPECT_EQ(parse_args({"--label", "x", "a", "b", "c"}),
            "error: --label names 1 schedules of 2: give one per schedule, in order");
  EXPECT_EQ(parse_args({"--csv", "j.csv", "a", "b", "c"}),
            "error: --csv writes one schedule: compare several with --json, --html or --table");
  EXPECT_EQ(parse_args({"--svg", "c.svg", "a", "b", "c"}),
            "error: --svg writes one schedule: compare several with --json, --html or --table");
  EXPECT_EQ(parse_args({"--table", "html", "a", "b"}),
            "error: --table needs text, markdown, latex or csv, not 'html'");
  // The table goes to standard output itself, so "-" for the JSON makes a second claim on it.
  EXPECT_EQ(parse_args({"--table", "csv", "--json", "-", "a", "b"}),
            "error: only one output can go to standard output");
  EXPECT_EQ(parse_args({"-", "-"}),
            "error: the task file and the schedule file cannot both be standard input (-)");
  EXPECT_EQ(parse_args({"t", "a", "-", "-"}), "error: only one file can be standard input (-)");
  EXPECT_EQ(parse_args({"--verbose", "a", "b"}), "error: unknown option --verbose");
  // Options are still read after the files; this one fails only because nothing follows it.
  EXPECT_EQ(parse_args({"a", "b", "--json"}), "error: --json needs a value");
  EXPECT_EQ(parse_args({"--tau", "0", "a", "b"}),
            "error: --tau needs a positive number of seconds, not '0'");
  EXPECT_EQ(parse_args({"--tau=ten", "a", "b"}),
            "error: --tau needs a positive number of seconds, not 'ten'");
  EXPECT_EQ(parse_args({"--all=yes", "a", "b"}), "error: --all takes no value");
  EXPECT_EQ(parse_args({"--task-count", "jobs", "a", "b"}),
            "error: --task-count needs header or records, not 'jobs'");
  EXPECT_EQ(parse_args({"--json", "-", "--html", "-", "a", "b"}),
            "error: only one output can go to standard output");
  // Equal times are refused too, as they would leave an empty span.
  EXPECT_EQ(parse_args({"--svg", "c.svg", "--from", "10", "--to", "10", "a", "b"}),
            "error: --from must come before --to");
  // Only plain whole numbers count as times, so 1e3 is refused although 1000 is well within the
  // limits.
  EXPECT_EQ(parse_args({"--from", "1e3", "a", "b"}),
            "error: --from needs a time from -1000000000000 to 1000000000000, not '1e3'");
  EXPECT_EQ(parse_args({"--to", "-1000000000001", "a", "b"}),
            "error: --to needs a time from -1000000000000 to 1000000000000, not '-1000000000001'");
  // The range itself is well formed; what is missing is an --html or --svg to draw it.
  EXPECT_EQ(parse_args({"--processors", "0-9", "a", "b"}),
            "error: --from, --to and --processors choose what --html or --svg draws: name one");
  // No drawing is named here either, yet the message is about the range: a value is checked before
  // the options are checked against each other.
  EXPECT_EQ(parse_args({"--processors", "9-2", "a", "b"}),
            "error: --processors needs a range A-B with A <= B, not '9-2'");
}

}  // namespace
}  // namespace tessivo
