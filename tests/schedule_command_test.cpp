// End-to-end: tessivo-schedule's command line, its messages and exit
// statuses, its output file, and what tessivo says of its schedules.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Processors 0 to 3; job 2 waits for job 1 under fcfs and is overtaken by
// job 3 under easy and conservative, and under fcfs when the smallest go
// first.
const std::string kTrace =
    "; MaxJobs: 3\n"
    "; MaxProcs: 4\n"
    "1 0 0 10 2 -1 -1 2 20 -1 1 1 -1 -1 -1 -1 -1 -1\n"
    "2 1 0 5 4 -1 -1 4 -1 -1 1 1 -1 -1 -1 -1 -1 -1\n"
    "3 2 0 1 1 -1 -1 1 5 -1 1 1 -1 -1 -1 -1 -1 -1\n";
// Each line is the id, start, finish and processors. Job 1 holds 0 and 1 until 10; job 2 needs all
// four, so it runs from 10 to 15, and job 3 waits behind it until 15.
const std::string kFcfsSchedule = "1 0 10 0 1\n2 10 15 0 1 2 3\n3 15 16 0\n";
// Job 3 needs one processor for one unit of time: it runs on processor 2 from 2 to 3 and is gone
// before job 2 can start at 10. The lines follow the start times, so job 3 stands before job 2.
const std::string kEasySchedule = "1 0 10 0 1\n3 2 3 2\n2 10 15 0 1 2 3\n";

// Reads in binary mode so that the comparison is byte for byte. A file that cannot be opened reads
// as an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// text is on disk before a program started next reads it.
void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Makes one shell word of any text, an empty one included. A single quote cannot stand inside
// single quotes, so it closes the quoting, adds an escaped quote and opens it again: a'b becomes
// 'a'\''b'.
std::string quoted(const std::string& word) {
  std::string out = "'";
  for (const char c : word) {
    if (c == '\'') {
      out.append("'\\''");
    } else {
      out.push_back(c);
    }
  }
  return out + "'";
}

// What one run of a program left: its exit status, or -1 when the shell did not exit normally, and
// the full text of both output streams.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Gives each test a folder of its own that holds trace.swf. The programs run inside it, so the
// tests can pass bare file names and compare messages that repeat those names exactly.
class ScheduleCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time in separate
    // processes out of each other's folders.
    folder_ = fs::temp_directory_path() /
              ("tessivo-schedule-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed may have left a folder of the same name; its files would show up in a
    // test that lists the folder.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    write_file(folder_ / "trace.swf", kTrace);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs `binary` with `args` in the test's folder, standard input from
  // `input` when given.
  Outcome run(const char* binary, const std::vector<std::string>& args,
              const std::string& input = "") {
    // The cd happens in the child shell, so the test's own working directory stays as it is. The
    // binary is looked up after the cd, so a relative path to it would be resolved in the test's
    // folder.
    std::string command = "cd ";
    command.append(quoted(folder_.string())).append(" && ").append(quoted(binary));
    for (const std::string& arg : args) command.append(" ").append(quoted(arg));
    // Written even when the input is empty: a program that reads standard input then meets its end
    // at once and does not wait for a terminal.
    write_file(folder_ / ".stdin", input);
    command += " <.stdin >.stdout 2>.stderr";
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so it has to be unpacked. Both output
    // files are read here, before they are removed below.
    Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(folder_ / ".stdout"),
                    read_file(folder_ / ".stderr")};
    // Removing the three files leaves in the folder just what the test and the program made, which
    // the listing of left-over files relies on.
    fs::remove(folder_ / ".stdin");
    fs::remove(folder_ / ".stdout");
    fs::remove(folder_ / ".stderr");
    return outcome;
  }
  Outcome schedule(const std::vector<std::string>& args, const std::string& input = "") {
    return run(TESSIVO_SCHEDULE_BINARY, args, input);
  }

  fs::path folder_;
};

TEST_F(ScheduleCommand, WritesEachPolicyToStandardOutputOrAFile) {
  // The first word is the policy and any further words are options passed after it. With the
  // smallest first, job 3 (1 processor) goes ahead of job 2 (4 processors) at time 2, which gives
  // the same schedule as easy.
  for (const auto& [policy, expected] :
       {std::pair{"fcfs", kFcfsSchedule}, std::pair{"easy", kEasySchedule},
        std::pair{"conservative", kEasySchedule}, std::pair{"fcfs --order=smallest", kEasySchedule},
        std::pair{"fcfs --order submit", kFcfsSchedule}}) {
    SCOPED_TRACE(policy);
    std::vector<std::string> words;
    // The braces matter: with parentheses this line would declare a function named split.
    std::istringstream split{std::string(policy)};
    for (std::string word; split >> word;) words.push_back(word);
    std::vector<std::string> args = {"--policy"};
    args.insert(args.end(), words.begin(), words.end());
    // Works on a copy, so the base arguments can be extended differently for each run.
    const auto with = [&args](std::vector<std::string> more) {
      std::vector<std::string> all = args;
      all.insert(all.end(), more.begin(), more.end());
      return all;
    };
    const Outcome to_stdout = schedule(with({"trace.swf"}));
    EXPECT_EQ(to_stdout.status, 0) << to_stdout.err;
    EXPECT_EQ(to_stdout.out, expected);
    EXPECT_EQ(to_stdout.err, "");
    std::vector<std::string> joined = {"--policy=" + words[0]};  // the --name=value form
    joined.insert(joined.end(), words.begin() + 1, words.end());
    joined.insert(joined.end(), {"-o", "out.schedule", "trace.swf"});
    const Outcome to_file = schedule(joined);
    EXPECT_EQ(to_file.status, 0) << to_file.err;
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(read_file(folder_ / "out.schedule"), expected);
    // A dash stands for standard output after --output and for standard input as the trace.
    const Outcome from_stdin = schedule(with({"--output", "-", "-"}), kTrace);
    EXPECT_EQ(from_stdin.out, expected);
    // Checks the file that the run with -o has just written, so it has to come after that run.
    const Outcome checked = run(TESSIVO_BINARY, {"trace.swf", "out.schedule"});
    EXPECT_EQ(checked.status, 0);
    EXPECT_TRUE(checked.out.ends_with("found no problem \n")) << checked.out;
  }
}

TEST_F(ScheduleCommand, UsageErrorsExitWithTwoAndWriteNothing) {
  // The message is given without the program's name in front and the pointer to --help behind,
  // which are the same for every case and are added in the comparison.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"trace.swf"}, "needs --policy fcfs, easy, conservative or recorded"},
      {{"--policy", "sjf", "trace.swf"},
       "--policy is fcfs, easy, conservative or recorded, not 'sjf'"},
      {{"--policy", "recorded", "--order", "submit", "trace.swf"},
       "--order orders the queue of fcfs, easy and conservative; --policy recorded has none"},
      {{"--policy", "easy", "--task-count", "jobs", "trace.swf"},
       "--task-count is header or records, not 'jobs'"},
      {{"--policy", "easy", "--order", "lifo", "trace.swf"},
       "--order is submit, sjf, smallest, saf, wfp3, unicef or f1, not 'lifo'"},
      {{"--policy", "easy", "trace.swf", "--order"}, "--order needs a value"},
      {{"--policy", "easy"}, "needs a trace"},
      {{"--policy", "easy", "trace.swf", "other.swf"}, "takes one trace, not 2"},
      {{"--policy", "easy", "--fast", "trace.swf"}, "unknown option --fast"},
      {{"--policy", "easy", "trace.swf", "-o"}, "-o needs a value"},
      {{"--policy", "easy", "--help=yes"}, "--help takes no value"},
      {{"--policy", "easy", "-o", "trace.swf", "trace.swf"},
       "--output trace.swf would overwrite the trace trace.swf"},
  };
  for (const auto& usage : cases) {
    SCOPED_TRACE(usage.message);
    const Outcome outcome = schedule(usage.args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "tessivo-schedule: " + std::string(usage.message) + " (see --help)\n");
  }
  // The last case names the trace as its own output. Opening the target before that check would
  // have emptied the trace.
  EXPECT_EQ(read_file(folder_ / "trace.swf"), kTrace);
}

TEST_F(ScheduleCommand, HelpAndVersion) {
  const Outcome help = schedule({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: tessivo-schedule --policy fcfs|easy|conservative [--order ORDER]"))
      << help.out;
  const Outcome version = schedule({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version is joined to the text as adjacent string literals, so the macro must expand to a
  // string literal.
  EXPECT_EQ(version.out, "tessivo-schedule " TESSIVO_VERSION "\n");
}

TEST_F(ScheduleCommand, ATraceThatCannotBeUsedFailsWithTessivosMessageAndLeavesTheTarget) {
  // The target exists before each run and has known content, so a run that truncates or replaces
  // it before failing is noticed.
  write_file(folder_ / "old.schedule", "kept\n");
  write_file(folder_ / "no-procs.swf", "; MaxJobs: 1\n1 0 0 5 1 -1 -1\n");
  // Both jobs need the single processor, so job 2 starts at 2000000000 and would end at
  // 4000000000. Each duration fits in 32 bits; it is the sum that does not, so the error depends
  // on the computed start.
  write_file(folder_ / "late.swf",
             "; MaxJobs: 2\n; MaxProcs: 1\n1 0 0 2000000000 1 -1 -1\n2 0 0 2000000000 1 -1 -1\n");
  write_file(folder_ / "workload.json", "{\"nb_res\": 1, \"jobs\": []}\n");
  const struct {
    const char* trace;
    const char* message;
  } cases[] = {
      {"absent.swf", "tessivo-schedule: file absent.swf does not exist\n"},
      {"no-procs.swf",
       "tessivo-schedule: can't find  MaxProcs in file no-procs.swfheader\n"},
      {"late.swf",
       "tessivo-schedule: job 2 would finish at 4000000000, past the largest time tessivo reads "
       "(2147483647)\n"},
      {"workload.json", "tessivo-schedule: the trace is a Batsim workload; tessivo-schedule reads "
                        "SWF traces\n"},
  };
  for (const auto& failing : cases) {
    SCOPED_TRACE(failing.trace);
    const Outcome outcome = schedule({"--policy", "easy", "-o", "old.schedule", failing.trace});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, failing.message);
    EXPECT_EQ(read_file(folder_ / "old.schedule"), "kept\n");
  }
  // An output that cannot be created is status 2, as in tessivo-report:
  // nothing was done.
  const Outcome unwritable = schedule({"--policy", "easy", "-o", "no/such/folder/s", "trace.swf"});
  EXPECT_EQ(unwritable.status, 2);
  // Just the program's name and the path are looked for; the rest of the message is left open.
  EXPECT_TRUE(unwritable.err.starts_with("tessivo-schedule: ")) << unwritable.err;
  EXPECT_NE(unwritable.err.find("no/such/folder/s"), std::string::npos) << unwritable.err;
  // No temporary file may remain after the failed runs. The names are sorted because a directory
  // is listed in no fixed order.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder_)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"late.swf", "no-procs.swf", "old.schedule", "trace.swf",
                                            "workload.json"}));
}

// A header without MaxJobs and MaxRecords is refused, as tessivo refuses
// it, unless the task count comes from the records; the recorded schedule
// then leaves out job 2 (no recorded wait) and job 4 (the machine is full
// at 11), tells of both, and tessivo-report finds it incomplete by these two.
TEST_F(ScheduleCommand, TheRecordedScheduleOfATraceWithoutATaskCount) {
  // The third field is the recorded wait, so a start is submission plus wait: jobs 1 and 3 both
  // start at 2 and fill the four processors until 12, job 4 would start at 2 + 9 = 11, and job 5
  // starts at 3 + 20 = 23.
  write_file(folder_ / "archive.swf",
             "; MaxProcs: 4\n"
             "1 0 2 10 2 -1 -1 2 -1 -1 1 1 -1\n"
             "2 0 -1 10 2 -1 -1 2 -1 -1 1 1 -1\n"
             "3 1 1 10 2 -1 -1 2 -1 -1 1 1 -1\n"
             "4 2 9 5 1 -1 -1 1 -1 -1 1 1 -1\n"
             "5 3 20 5 4 -1 -1 4 -1 -1 1 1 -1\n");
  const Outcome refused = schedule({"--policy", "recorded", "archive.swf"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "tessivo-schedule: can't find  MaxJobsin file archive.swfheader\n");
  EXPECT_EQ(run(TESSIVO_BINARY, {"archive.swf", "-"}).out, "can't find  MaxJobsin file archive.swfheader \n");

  const Outcome recorded =
      schedule({"--policy", "recorded", "--task-count", "records", "-o", "recorded.schedule", "archive.swf"});
  // Leaving jobs out is not a failure: the status is 0 and the notes go to standard error, apart
  // from the schedule.
  EXPECT_EQ(recorded.status, 0);
  EXPECT_EQ(read_file(folder_ / "recorded.schedule"), "1 2 12 0 1\n3 2 12 2 3\n5 23 28 0 1 2 3\n");
  EXPECT_EQ(recorded.err,
            "tessivo-schedule: 1 job has no recorded wait and is left out (job 2 submitted at 0); "
            "the schedule is incomplete\n"
            "tessivo-schedule: 1 job finds fewer free processors than it needs at its recorded start "
            "and is left out (job 4 at 11, 1 needed and 0 free); the schedule is incomplete\n");
  // The report needs the same --task-count, since this header gives no count. It exits with 1
  // because jobs 2 and 4 are missing.
  const Outcome checked =
      run(TESSIVO_REPORT_BINARY, {"--task-count", "records", "archive.swf", "recorded.schedule"});
  EXPECT_EQ(checked.status, 1);
  EXPECT_TRUE(checked.out.starts_with("verdict: incomplete\nmessage: too  few tasks in the schedule file\n"
                                      "missing tasks: 2: 2 4\n"))
      << checked.out;

  // A queue policy on it passes.
  const Outcome easy = schedule({"--policy", "easy", "--task-count=records", "-o", "easy.schedule", "archive.swf"});
  EXPECT_EQ(easy.status, 0) << easy.err;
  EXPECT_EQ(run(TESSIVO_REPORT_BINARY, {"--task-count", "records", "archive.swf", "easy.schedule"}).status, 0);
}

// Jobs 2 and 4 need 5 and 8 of 4 processors. They must not block the queue: job 3 still starts at
// 1, when it is submitted, although job 2 came before it. The command exits with 0, while tessivo
// rejects the incomplete schedule with 1.
TEST_F(ScheduleCommand, JobsWiderThanTheMachineAreLeftOutAndTessivoNamesTheFirst) {
  write_file(folder_ / "wide.swf",
             "; MaxJobs: 4\n; MaxProcs: 4\n"
             "1 0 0 10 2 -1 -1\n2 0 0 10 5 -1 -1\n3 1 0 10 2 -1 -1\n4 1 0 10 8 -1 -1\n");
  const Outcome outcome = schedule({"--policy", "fcfs", "-o", "wide.schedule", "wide.swf"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(read_file(folder_ / "wide.schedule"), "1 0 10 0 1\n3 1 11 2 3\n");
  EXPECT_EQ(outcome.err,
            "tessivo-schedule: 2 jobs need more than the machine's 4 processors and never start; "
            "the first is job 2: the schedule is incomplete\n");
  const Outcome checked = run(TESSIVO_BINARY, {"wide.swf", "wide.schedule"});
  EXPECT_EQ(checked.status, 1);
  EXPECT_NE(checked.out.find("good tasks not mentioned up to task 2 :2, "), std::string::npos)
      << checked.out;
}

}  // namespace
