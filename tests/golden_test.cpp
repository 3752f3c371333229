// End-to-end: runs the built tessivo binary on a table of cases and compares
// its standard output byte for byte, and its exit status.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compress.h"
#include "four_tasks.h"

namespace {

namespace fs = std::filesystem;
namespace support = tessivo::testing_support;

// One row of the tables below: two input files, a command line and what the run must give. The
// name becomes part of the gtest name and of the run's folder, so it must be unique in its table
// and made of letters, digits and underscores alone. A row that ends after `status` gets the two
// default files as arguments; a row that ends in {} passes no argument at all, which is how the
// usage text is reached.
struct GoldenCase {
  const char* name;
  std::string trace;      // written to trace.swf
  std::string schedule;   // written to schedule.txt
  std::string expected;   // standard output, exactly
  int status;
  // The command line after the command name; by default the two files.
  std::vector<std::string> args = {"trace.swf", "schedule.txt"};
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

// What a run left behind. Both texts are read back from files in the run's folder once the process
// has ended. A run that is given its own standard output descriptor does not touch stdout.txt, so
// `out` does not hold its report.
struct RunResult {
  std::string out;
  // The exit status, or 128 plus the signal number when a signal ended the run. It is 127 when the
  // child could not be set up or the program could not be started, and -1 when no pipe could be
  // made. The tests expect 0, 1 or 2, so any of these other values fails them.
  int status;
  std::string err;  // standard error
};

// Address space allowed to the binary: whatever a run claims in its header, its
// memory follows the data. Sanitizer builds reserve vast address ranges of
// their own, so they run without the limit.
constexpr rlim_t kAddressSpace = rlim_t{1} << 30;

// Takes the file as raw bytes, NUL bytes and line ends included. A file that cannot be opened
// gives an empty string, so a report that was never written shows up as a mismatch in the caller's
// comparison.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes all of `text` to `fd`, or as much as its reader takes before it
// closes the pipe.
void write_all(int fd, std::string_view text) {
  // Without this, a child that ends before it has read all its input would kill the test process
  // with SIGPIPE. With the signal ignored, write fails instead and the loop below returns. The
  // setting stays for the rest of the process, and children started later inherit it, as exec
  // keeps ignored signals ignored.
  signal(SIGPIPE, SIG_IGN);
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    // A signal arrived before any byte was taken, so the same bytes are offered again. errno has a
    // meaning only after a negative result, hence the order of the two conditions.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    // A pipe may take fewer bytes than it was offered, so only the part taken is dropped and the
    // loop goes on with the rest.
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Runs the binary in `dir` with `args`, standard output and standard error
// into files there. `stdout_fd`, when given, is standard output instead;
// `setting`, when given, is an environment variable "NAME=value" for it;
// `stdin_text`, when given, comes through a pipe on standard input.
RunResult run_tessivo(const fs::path& dir, const std::vector<std::string>& args,
                      int stdout_fd = -1, const char* setting = nullptr,
                      const char* binary = TESSIVO_BINARY,
                      const std::string* stdin_text = nullptr) {
  // Both names are taken in every folder a run uses, so a test must not store input under them. A
  // second run in the same folder truncates them, which means a result has to be read before the
  // next run starts; the returned RunResult holds copies.
  const fs::path out_path = dir / "stdout.txt";
  const fs::path err_path = dir / "stderr.txt";
  int input[2] = {-1, -1};
  // Made before the fork, so that parent and child share the two ends. Failure returns here with
  // no child to wait for.
  if (stdin_text != nullptr && pipe(input) != 0) return {"", -1, "no pipe"};
  const pid_t pid = fork();
  // This block runs in the child and leaves through exec or _exit. A plain exit would flush output
  // buffers copied from the parent a second time and run the parent's exit handlers in the child.
  if (pid == 0) {
    if (stdin_text != nullptr) {
      if (dup2(input[0], STDIN_FILENO) < 0) _exit(127);
      close(input[0]);
      // The child has to give up its copy of the writing end. While any copy is open, reading
      // standard input never reaches the end, so a program holding one itself would wait for ever
      // after the last line.
      close(input[1]);
    }
    // From here on bare names such as trace.swf reach the case's own files, and the messages
    // repeat those bare names, as the expected texts do. `binary` is also resolved from this
    // folder, since execv does not search PATH, so a relative path would be taken from `dir`.
    if (chdir(dir.c_str()) != 0) _exit(127);
#ifndef TESSIVO_SANITIZE
    // Set in the child, so the test process keeps its own limits, and kept across exec. It is 2^30
    // bytes, soft and hard alike. A table of one byte per processor for a header that claims
    // 2147483647 of them would need twice that, and its allocation would fail.
    const rlimit limit{kAddressSpace, kAddressSpace};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
#endif
    // A descriptor passed by the caller is valid here because fork copies the table of open files.
    // The file is opened with O_TRUNC, so nothing of a longer report from an earlier run stays
    // behind the new one.
    const int fd =
        stdout_fd >= 0 ? stdout_fd : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(127);
    // Standard error goes to a file of its own even when standard output is the caller's. That
    // keeps messages out of the report, so the two can be compared separately.
    const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err_fd < 0 || dup2(err_fd, STDERR_FILENO) < 0) _exit(127);
    // putenv keeps the pointer instead of copying the text, which is enough here because exec
    // follows at once. It is called after the fork, so the variable is not seen by the test
    // process or by later runs.
    if (setting != nullptr) putenv(const_cast<char*>(setting));
    std::vector<char*> argv;
    // The first entry is the program's own name and the rest are the arguments; execv needs a null
    // pointer at the end. The casts only meet its signature, as it does not change the strings.
    // The pointers refer to `args`, which outlives the call.
    argv.push_back(const_cast<char*>(binary));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(binary, argv.data());
    // Reached only when execv fails, as it does not return on success.
    _exit(127);
  }
  if (stdin_text != nullptr) {
    // The parent closes its copy of the reading end, so that once the child has ended the pipe has
    // no reader left. A write then fails at once; with this copy open it would block for good as
    // soon as the pipe was full.
    close(input[0]);
    // All the input is written before anything is waited for. This cannot lock up on the output
    // side, because the child writes to files and never has to wait for this process to read.
    write_all(input[1], *stdin_text);
    // Closing the last writing end is what tells the child that its input is over.
    close(input[1]);
  }
  int wait_status = 0;
  // The files are read only after this, because until the child has ended they may be incomplete.
  // Waiting also clears the child from the process table.
  waitpid(pid, &wait_status, 0);
  // The encoding of signals is the one shells use: a run stopped by SIGABRT, signal 6, gives 134,
  // which cannot be mistaken for the 0, 1 or 2 of an ordinary end.
  return {read_file(out_path),
          WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status),
          read_file(err_path)};
}

// The fixture behind both tables. Each TEST_P below runs once for each row, with a fresh folder,
// and differs from the others in how the files are stored, how they reach the program or which
// environment variable is set. The expected report stays the same, so a new row is checked along
// all those paths with no further code.
class Golden : public testing::TestWithParam<GoldenCase> {
 protected:
  void SetUp() override {
    // The process id keeps apart test processes that run at the same time on one machine. Within a
    // process the tests follow one another, so several tests may use the folder of the same case
    // in turn.
    dir_ = fs::temp_directory_path() /
           ("tessivo_golden_" + std::to_string(getpid()) + "_" + GetParam().name);
    // Process ids are used again, so a folder left by a run that was broken off may still be
    // there. Clearing it matters to run_piped, which counts on one of the two files being absent.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // Runs after a failed or skipped test as well, so no folder is left behind by either.
  void TearDown() override { fs::remove_all(dir_); }

  // Stores the bytes unchanged. The stream is a temporary that closes at the end of the statement,
  // so the file is complete before a child opens it. Inside this class the name hides the system
  // call write, which write_all, outside the class, uses.
  void write(const char* name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  // Returns the text as it is. It has the same signature as the compressing functions, so run_case
  // and run_piped can take any of them as `store`.
  static std::string plain(std::string_view text) { return std::string(text); }

  // Writes the case's files as `store` makes them (plain or compressed), runs
  // the binary with the environment variable `setting` ("NAME=value") when
  // given, and compares the report and the status.
  void run_case(std::string (*store)(std::string_view), const char* setting = nullptr) {
    const GoldenCase& c = GetParam();
    // The names stay trace.swf and schedule.txt even when the content is compressed. Messages that
    // name a file therefore read the same, and the program has to tell the format from the
    // content.
    write("trace.swf", store(c.trace));
    write("schedule.txt", store(c.schedule));
    // Some rows pass this folder where a file is expected. It is made for all rows, so that those
    // need no setup of their own.
    fs::create_directory(dir_ / "a_directory");
    const RunResult result = run_tessivo(dir_, c.args, -1, setting);
    // Both checks are EXPECT, not ASSERT, so a wrong report does not hide a wrong status.
    EXPECT_EQ(result.out, c.expected);
    EXPECT_EQ(result.status, c.status);
  }

  // Runs the case with its argument `which` (0 the trace, 1 the schedule),
  // stored as `store` makes it, piped to standard input and named "-".
  void run_piped(std::size_t which, std::string (*store)(std::string_view)) {
    const GoldenCase& c = GetParam();
    const char* const names[] = {"trace.swf", "schedule.txt"};
    // Only the first two arguments are looked at. The row with extra arguments still runs, while
    // rows that name a missing file, a folder or /dev/null are skipped, because replacing that
    // name with "-" would test something else.
    if (c.args.size() < 2 || c.args[0] != names[0] || c.args[1] != names[1]) {
      GTEST_SKIP() << "the case names other files";
    }
    // A report that names the piped file would say standard input instead, so its expected text
    // does not apply. The check is for the one file that is piped: a row whose report names
    // trace.swf is skipped with the trace on standard input and still runs with the schedule
    // there.
    if (c.expected.find(names[which]) != std::string::npos) GTEST_SKIP() << "the report names the file";
    // Only the other file is written: 1 - which turns 0 into 1 and 1 into 0. The piped one is
    // absent from the folder, so a program that opened its usual name instead of reading standard
    // input could not pass.
    write(names[1 - which], store(which == 0 ? c.schedule : c.trace));
    const std::string piped = store(which == 0 ? c.trace : c.schedule);
    std::vector<std::string> args = c.args;
    args[which] = "-";
    // The null setting and the default binary are spelled out because the piped text is the last
    // parameter.
    const RunResult result = run_tessivo(dir_, args, -1, nullptr, TESSIVO_BINARY, &piped);
    EXPECT_EQ(result.out, c.expected);
    EXPECT_EQ(result.status, c.status);
  }

  fs::path dir_;
};

// The plain run, with both files uncompressed and no variable set; the tests that follow expect
// the same bytes from other paths.
TEST_P(Golden, OutputAndStatus) { run_case(plain); }

// The same case checked with the plain list walk, the benchmarks' hidden
// switch: the same report.
TEST_P(Golden, SameReportFromListWalk) { run_case(plain, "TESSIVO_OCCUPANCY=list-walk"); }

// The same case with the schedule read and parsed on a thread of its own,
// however small it is: the same report.
TEST_P(Golden, SameReportWithThreads) { run_case(plain, "TESSIVO_THREADS=always"); }

// The same path where no thread can be started: the batches are read on the
// checking thread, and the report is the same.
TEST_P(Golden, SameReportWithoutAThreadToBeHad) { run_case(plain, "TESSIVO_THREADS=unavailable"); }

// The same case with both files compressed, under the same names: the report
// is the same to the byte.
TEST_P(Golden, SameReportFromGzip) { run_case(support::gzip); }

TEST_P(Golden, SameReportFromZstd) {
  // Support for zstd depends on the build, so this is decided at run time and reported as skipped
  // rather than passed.
  if (!support::kHaveZstd) GTEST_SKIP() << "built without libzstd";
  run_case(support::zstd);
}

// The same case with one file read from a pipe on standard input, named
// "-": the same report, unless it names that file.
TEST_P(Golden, SameReportWithScheduleOnStandardInput) { run_piped(1, plain); }
// The trace comes first in the argument list, so this is argument 0 and the schedule stays an
// ordinary file.
TEST_P(Golden, SameReportWithTraceOnStandardInput) { run_piped(0, plain); }
TEST_P(Golden, SameReportWithGzipScheduleOnStandardInput) { run_piped(1, support::gzip); }

// `text` as a JSON string.
std::string json_string(std::string_view text) {
  // Escapes the quote and the backslash and passes other characters on unchanged. That is enough
  // for the single lines without control characters that ReportAgrees gives it; a text with a line
  // end would need more.
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// tessivo-report on the same two files agrees with tessivo: the same exit
// status, and as its message tessivo's last message without the white space
// around it (the first line of the incomplete report).
TEST_P(Golden, ReportAgrees) {
  const GoldenCase& c = GetParam();
  // tessivo answers fewer than two arguments with its usage text and status 0, which has no
  // counterpart in a report to compare.
  if (c.args.size() < 2) GTEST_SKIP() << "the usage text";
  write("trace.swf", c.trace);
  write("schedule.txt", c.schedule);
  fs::create_directory(dir_ / "a_directory");
  // Only the first two arguments are passed on. tessivo ignores further ones, but tessivo-report
  // takes a third file name as another schedule and would write a comparison instead of a single
  // report.
  const RunResult result = run_tessivo(dir_, {"--json", "report.json", c.args[0], c.args[1]}, -1,
                                       nullptr, TESSIVO_REPORT_BINARY);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.err, "");
  // A schedule that passes has no message, and the document then holds a bare null, without
  // quotes.
  std::string message = "null";
  if (c.status != 0) {
    std::string_view text = c.expected;
    // The incomplete report ends in lists, so its last line is not the message. It is looked for
    // by its first line, two spaces included, before the general rule below is tried.
    const std::size_t incomplete = text.find("too  few tasks in the schedule file\n");
    if (incomplete != std::string_view::npos) {
      // 35 is the length of that line without its line end, which the search text includes. A
      // change of the wording has to change both.
      text = text.substr(incomplete, 35);
    } else {
      while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
      // Leaves the last line. For a report of one line, such as "file no_trace does not exist",
      // rfind finds nothing and gives npos; adding 1 wraps it to 0, so the whole text is kept. The
      // loop after it is for messages that start with a space, such as " task 2 overlaps".
      text = text.substr(text.rfind('\n') + 1);
      while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    message = json_string(text);
  }
  const std::string json = read_file(dir_ / "report.json");
  // The line start, the two spaces and the comma are part of the search. They tie the match to the
  // document's own message at the top level and to its full length, so neither a message inside
  // the list of violations nor a longer one that starts alike can satisfy it.
  EXPECT_NE(json.find("\n  \"message\": " + message + ",\n"), std::string::npos) << json;
}

// Four tasks on processors 0 to 4; task 3 takes no time.
const std::string& kTrace = kFourTaskTrace;
// What a run on kTrace prints before it echoes the first schedule line: four tasks, of which task
// 3 takes no time. Rows join it with their own text, so it must be defined before the tables,
// because the variables of a source file with run-time initial values are set up in the order of
// their definitions.
const std::string kSummary =
    "read up to task id: 4 total tasks: 4 zero processing time tasks: 1 nonzero tasks: 3 "
    "skipped: 0\n";
const std::string& kFeasible = kFourTaskSchedule;
const std::string kFeasibleEcho =
    "id 1  start 0  finish 10  processors: 1 2 \n"
    "id 2  start 10  finish 30  processors: 1 \n"
    "id 3  start 7  finish 7  processors: 3 \n"
    "id 4  start 100  finish 150  processors: 3 4 \n";

// A string literal with every byte, NUL bytes included.
template <std::size_t N>
std::string bytes(const char (&text)[N]) {
  // N counts the NUL that ends the literal, and N - 1 leaves it out. The length has to be passed,
  // because a string built from the pointer alone would stop at the first NUL: "\0\n" must give
  // two bytes, not none.
  return std::string(text, N - 1);
}

// A header with the given key lines and one record, id 1 = n.
std::string header_trace(const std::string& keys) { return keys + "1 0 0 10 1\n"; }

// Double spaces, missing spaces and blanks before line ends in the expected texts are part of the
// format and must not be tidied. A schedule that cannot be opened is reported before the summary,
// although the trace is good. In the incomplete report the number after "up to task" is the count
// of tasks that were OK, while the lists go up to the largest id named: with tasks 1 and 5 of six
// done it says 2, and lists 2 and 4 but not 6.
const GoldenCase kCases[] = {
    // The command line and the files.
    {"usage_no_argument", "", "", "usage: tessivo task-file schedule-file\nver.4 2011", 0, {}},
    {"usage_one_argument", kTrace, "", "usage: tessivo task-file schedule-file\nver.4 2011", 0,
     {"trace.swf"}},
    {"extra_arguments_ignored", kTrace, kFeasible, kSummary + kFeasibleEcho + "found no problem \n",
     0, {"trace.swf", "schedule.txt", "more", "args"}},
    {"neither_file_exists", "", "", "file no_trace does not exist \n", 1,
     {"no_trace", "no_schedule"}},
    {"schedule_file_missing", kTrace, "", "file no_schedule does not exist \n", 1,
     {"trace.swf", "no_schedule"}},
    {"task_file_is_directory", "", "", "file a_directory does not exist \n", 1,
     {"a_directory", "schedule.txt"}},
    {"schedule_file_is_directory", kTrace, "", "file a_directory does not exist \n", 1,
     {"trace.swf", "a_directory"}},
    {"task_file_is_dev_null", "", "", "can't find  MaxProcs  MaxJobsin file /dev/nullheader \n", 1,
     {"/dev/null", "schedule.txt"}},

    // The header.
    {"processor_warning_nodes_first",
     header_trace("; MaxJobs: 1\n; MaxNodes: 128\n; MaxProcs: 64\n"), "1 0 10 128\n",
     "Warning: MaxNodes=128 different than MaxProcs=64 choosing 128 as processor number\n"
     "read up to task id: 1 total tasks: 1 zero processing time tasks: 0 nonzero tasks: 1 "
     "skipped: 0\n"
     "id 1  start 0  finish 10  processors: 128 \nfound no problem \n",
     0},
    {"processor_warning_procs_first",
     header_trace("; MaxJobs: 1\n; MaxProcs: 128\n; MaxNodes: 64\n"), "1 0 10 128\n",
     "Warning: MaxNodes=64 different than MaxProcs=128 choosing 128 as processor number\n"
     "read up to task id: 1 total tasks: 1 zero processing time tasks: 0 nonzero tasks: 1 "
     "skipped: 0\n"
     "id 1  start 0  finish 10  processors: 128 \nfound no problem \n",
     0},
    {"task_warning_jobs_first",
     "; MaxJobs: 3\n; MaxRecords: 2\n; MaxNodes: 4\n; MaxProcs: 4\n1 0 0 10 1\n2 0 0 10 1\n",
     "1 0 10 1\n2 0 10 2\n",
     "Warning: MaxRecords=2 different than MaxJobs=3 choosing 2 as task number\n"
     "read up to task id: 2 total tasks: 2 zero processing time tasks: 0 nonzero tasks: 2 "
     "skipped: 0\n"
     "id 1  start 0  finish 10  processors: 1 \nid 2  start 0  finish 10  processors: 2 \n"
     "found no problem \n",
     0},
    {"task_warning_records_first",
     "; MaxRecords: 2\n; MaxJobs: 3\n; MaxNodes: 4\n; MaxProcs: 4\n1 0 0 10 1\n2 0 0 10 1\n",
     "1 0 10 1\n2 0 10 2\n",
     "Warning: MaxRecords=2 different than MaxJobs=3 choosing 2 as task number\n"
     "read up to task id: 2 total tasks: 2 zero processing time tasks: 0 nonzero tasks: 2 "
     "skipped: 0\n"
     "id 1  start 0  finish 10  processors: 1 \nid 2  start 0  finish 10  processors: 2 \n"
     "found no problem \n",
     0},
    {"missing_maxprocs", header_trace("; MaxJobs: 1\n; MaxNodes: 4\n"), "",
     "can't find  MaxProcs in file trace.swfheader \n", 1},
    {"missing_maxjobs_and_maxrecords", header_trace("; MaxProcs: 4\n; MaxNodes: 4\n"), "",
     "can't find  MaxJobsin file trace.swfheader \n", 1},
    {"missing_both", header_trace("; MaxNodes: 4\n"), "",
     "can't find  MaxProcs  MaxJobsin file trace.swfheader \n", 1},
    // MaxNodes is optional: the comment lines end the header, every one of
    // them read for keys, and MaxProcs alone gives the processor count.
    {"no_maxnodes",
     "; MaxJobs: 3\n; MaxProcs: 4\n; MaxRecords: 2\n; MaxJobs: 5\n1 0 0 10 1\n2 0 0 10 4\n",
     "1 0 10 4\n2 0 10 0 1 2 3\n",
     "Warning: MaxRecords=2 different than MaxJobs=3 choosing 2 as task number\n"
     "Warning: MaxRecords=2 different than MaxJobs=5 choosing 2 as task number\n"
     "read up to task id: 2 total tasks: 2 zero processing time tasks: 0 nonzero tasks: 2 "
     "skipped: 0\n"
     "id 1  start 0  finish 10  processors: 4 \nid 2  start 0  finish 10  processors: 0 1 2 3 \n"
     "found no problem \n",
     0},
    // The empty line that ends the comments goes to the records, as after a
    // header with MaxNodes.
    {"no_maxnodes_empty_line_ends_header", "; MaxJobs: 1\n; MaxProcs: 4\n\n1 0 0 10 1\n",
     "1 0 10 4\n",
     "skipping 1 id:0 r_j:0 p_j:-1 size_j:0\n"
     "read up to task id: 1 total tasks: 1 zero processing time tasks: 0 nonzero tasks: 1 "
     "skipped: 1\nid 1  start 0  finish 10  processors: 4 \nfound no problem \n",
     0},
    {"no_maxnodes_no_maxprocs", header_trace("; MaxJobs: 1\n; MaxRecords: 1\n"), "",
     "can't find  MaxProcs in file trace.swfheader \n", 1},
    {"no_maxnodes_no_maxjobs", header_trace("; MaxProcs: 4\n; Note: no counts\n"), "",
     "can't find  MaxJobsin file trace.swfheader \n", 1},
    {"header_value_out_of_range", "; MaxJobs: 2147483648\n; MaxNodes: 4\n; MaxProcs: 4\n", "",
     "line 1 of the task file: field 3 is out of range\n", 1},
    // UnixStartTime and TimeZoneString are for tessivo-report's charts: read
    // or not, well-formed or not, they change nothing of tessivo's.
    {"clock_keys_change_nothing",
     "; UnixStartTime: 843480031\n; TimeZoneString: Europe/Stockholm\n" + kTrace,
     kFeasible, kSummary + kFeasibleEcho + "found no problem \n", 0},
    {"clock_keys_malformed_change_nothing",
     "; UnixStartTime: x 99999999999999999999\n; TimeZoneString: ../../etc/passwd\n" + kTrace,
     kFeasible, kSummary + kFeasibleEcho + "found no problem \n", 0},
    {"clock_keys_are_no_counts",
     header_trace("; UnixStartTime: 843480031\n; TimeZoneString: Europe/Stockholm\n"), "",
     "can't find  MaxProcs  MaxJobsin file trace.swfheader \n", 1},

    // The records.
    {"record_worked_example",
     "; MaxJobs: 4\n; MaxNodes: 4\n; MaxProcs: 4\n1 0 5 10 2\n2 5 0 -1 4\n3 7 0 0 1\n4 9 0 20 3\n"
     "5 0 0 10 1\n",
     "",
     "skipping 1 id:2 r_j:5 p_j:-1 size_j:4\n"
     "read up to task id: 4 total tasks: 3 zero processing time tasks: 1 nonzero tasks: 2 "
     "skipped: 1\n"
     "too  few tasks in the schedule file\n0 tasks were OK\n"
     "tasks with 0 processing times to be skipped: \ngood tasks not mentioned up to task 0 :",
     1},
    {"early_end_lowers_n",
     "; MaxJobs: 5\n; MaxNodes: 4\n; MaxProcs: 4\n1 0 0 10 1\n2 0 0 10 1\n3 0 0 10 1\n",
     "1 0 10 1\n2 0 10 2\n3 0 10 3\n",
     "Warning: a task with id==MaxJobs/MaxRecords not found. Reducing task number to the last id "
     "found: 3\n"
     "read up to task id: 3 total tasks: 3 zero processing time tasks: 0 nonzero tasks: 3 "
     "skipped: 0\n"
     "id 1  start 0  finish 10  processors: 1 \nid 2  start 0  finish 10  processors: 2 \n"
     "id 3  start 0  finish 10  processors: 3 \nfound no problem \n",
     0},
    {"last_record_gets_skip_test",
     "; MaxJobs: 2\n; MaxNodes: 4\n; MaxProcs: 4\n1 0 0 10 1\n2 0 0 -1 1\n", "1 0 10 1\n",
     "skipping 1 id:2 r_j:0 p_j:-1 size_j:1\n"
     "read up to task id: 2 total tasks: 1 zero processing time tasks: 0 nonzero tasks: 1 "
     "skipped: 1\n"
     "id 1  start 0  finish 10  processors: 1 \nfound no problem \n",
     0},
    {"huge_header_count_few_records",
     "; MaxJobs: 2000000000\n; MaxNodes: 4\n; MaxProcs: 4\n1 0 0 10 1\n2000000000 0 0 10 1\n",
     "2000000000 0 10 1\n1 0 10 2\n",
     "read up to task id: 2000000000 total tasks: 2 zero processing time tasks: 0 nonzero tasks: "
     "2 skipped: 0\n"
     "id 2000000000  start 0  finish 10  processors: 1 \nid 1  start 0  finish 10  processors: 2 \n"
     "found no problem \n",
     0},
    {"no_records_at_all", "; MaxJobs: 3\n; MaxNodes: 4\n; MaxProcs: 4\n", "",
     "Warning: a task with id==MaxJobs/MaxRecords not found. Reducing task number to the last id "
     "found: 0\n"
     "read up to task id: 0 total tasks: 0 zero processing time tasks: 0 nonzero tasks: 0 "
     "skipped: 0\nfound no problem \n",
     0},
    {"record_number_out_of_range",
     "; MaxJobs: 2\n; MaxNodes: 4\n; MaxProcs: 4\n1 0 0 10 1\n2 0 99999999999 10 -3000000000\n",
     "", "line 5 of the task file: field 5 is out of range\n", 1},
    {"crlf_line_ends", "; MaxJobs: 1\r\n; MaxNodes: 4\r\n; MaxProcs: 4\r\n1 0 0 10 1\r\n",
     "1 0 10 1\r\n",
     "read up to task id: 1 total tasks: 1 zero processing time tasks: 0 nonzero tasks: 1 "
     "skipped: 0\nid 1  start 0  finish 10  processors: 1 \nfound no problem \n",
     0},

    // The schedule.
    {"feasible", kTrace, kFeasible, kSummary + kFeasibleEcho + "found no problem \n", 0},
    {"lines_after_n_are_not_read", kTrace, kFeasible + "garbage\n",
     kSummary + kFeasibleEcho + "found no problem \n", 0},
    {"last_line_without_line_end", kTrace, kFeasible.substr(0, kFeasible.size() - 1),
     kSummary + kFeasibleEcho + "found no problem \n", 0},
    {"id_above_n", kTrace, "5 0 10 1 2\n",
     kSummary + "task 5 has identifier greater than the number of records/jobs, exiting\n", 1},
    {"id_without_record", kTrace, "0 0 10 1 2\n",
     kSummary + "task 0 has no record in the task file, exiting\n", 1},
    {"negative_id", kTrace, "-7 0 10 1 2\n",
     kSummary + "task -7 has no record in the task file, exiting\n", 1},
    {"task_named_twice", kTrace, "3 7 7 3\n3 7 7 3\n",
     kSummary + "id 3  start 7  finish 7  processors: 3 \n"
                "task 3 is scheduled more than once, exiting\n",
     1},
    {"before_ready_time", kTrace, "2 4 24 1\n",
     kSummary + "task 2 started @ 4which is before its ready time 5\n", 1},
    {"wrong_duration", kTrace, "1 0 9 1 2\n",
     kSummary + "task 1 processed for 9 which is different than required processing time 10\n", 1},
    // In 32 bits, 2147483640 + 10 would wrap to exactly this finish time.
    {"duration_never_wraps", kTrace, "1 2147483640 -2147483646 1 2\n",
     kSummary +
         "task 1 processed for -4294967286 which is different than required processing time 10\n",
     1},
    {"processor_above_m", kTrace, "1 0 10 1 5\n",
     kSummary + "id 1  start 0  finish 10  processors: 1 \n"
                " task 1 executed on processor 5 which is bigger than MaxProcs 4 \n",
     1},
    {"processor_below_zero", kTrace, "1 0 10 -1 2\n",
     kSummary + "id 1  start 0  finish 10  processors: \n"
                " task 1 executed on processor -1 which is less than 0 \n",
     1},
    {"overlap", kTrace, "1 0 10 1 2\n2 5 25 2\n",
     kSummary + "id 1  start 0  finish 10  processors: 1 2 \nid 2  start 5  finish 25  processors: 2 \n"
                " task 2 overlaps on processor 2 with task 1 in interval [5,25] \n",
     1},
    {"same_processor_twice", kTrace, "1 0 10 2 2\n",
     kSummary + "id 1  start 0  finish 10  processors: 2 2 \n"
                " task 1 overlaps on processor 2 with task 1 in interval [0,10] \n",
     1},
    {"too_few_processors", kTrace, "1 0 10 1\n",
     kSummary + "id 1  start 0  finish 10  processors: 1 \ntask 1 got 1 processors while required 2\n",
     1},
    {"field_missing", kTrace, "1 0\n",
     kSummary + "line 1 of the schedule file: field 3 is missing\n", 1},
    {"field_not_a_number", kTrace, "1 0 10 1 x2\n",
     kSummary + "line 1 of the schedule file: field 5 is not a number\n", 1},
    {"field_out_of_range", kTrace, "1 0 10 1 2147483648\n",
     kSummary + "line 1 of the schedule file: field 5 is out of range\n", 1},
    {"separators_tabs_commas", kTrace, "1\t0,10 ,1,,2,\n",
     kSummary + "id 1  start 0  finish 10  processors: 1 2 \n"
                "too  few tasks in the schedule file\n1 tasks were OK\n"
                "tasks with 0 processing times to be skipped: \ngood tasks not mentioned up to task "
                "1 :",
     1},
    {"incomplete_with_both_lists", kTrace, "4 100 150 3 4\n",
     kSummary + "id 4  start 100  finish 150  processors: 3 4 \n"
                "too  few tasks in the schedule file\n1 tasks were OK\n"
                "tasks with 0 processing times to be skipped: 3, \n"
                "good tasks not mentioned up to task 1 :1, 2, ",
     1},
    {"empty_line_starts_report", kTrace, "1 0 10 1 2\n\r\n2 10 30 1\n",
     kSummary + "id 1  start 0  finish 10  processors: 1 2 \n"
                "too  few tasks in the schedule file\n1 tasks were OK\n"
                "tasks with 0 processing times to be skipped: \ngood tasks not mentioned up to task "
                "1 :",
     1},
    {"incomplete_worked_example",
     "; MaxJobs: 6\n; MaxNodes: 4\n; MaxProcs: 4\n1 0 0 10 1\n2 0 0 10 1\n3 0 0 0 1\n"
     "4 0 0 10 1\n5 0 0 10 1\n6 0 0 10 1\n",
     "1 0 10 1\n5 0 10 2\n",
     "read up to task id: 6 total tasks: 6 zero processing time tasks: 1 nonzero tasks: 5 "
     "skipped: 0\n"
     "id 1  start 0  finish 10  processors: 1 \nid 5  start 0  finish 10  processors: 2 \n"
     "too  few tasks in the schedule file\n2 tasks were OK\n"
     "tasks with 0 processing times to be skipped: 3, \n"
     "good tasks not mentioned up to task 2 :2, 4, ",
     1},
    // A schedule that ends before n lines passes when every task that needs
    // a line has had one.
    {"complete_with_id_gap",
     "; MaxJobs: 4\n; MaxNodes: 4\n; MaxProcs: 4\n1 0 0 10 1\n2 0 0 10 1\n4 0 0 10 1\n",
     "4 0 10 4\n1 0 10 1\n2 0 10 2\n",
     "read up to task id: 4 total tasks: 3 zero processing time tasks: 0 nonzero tasks: 3 "
     "skipped: 0\n"
     "id 4  start 0  finish 10  processors: 4 \nid 1  start 0  finish 10  processors: 1 \n"
     "id 2  start 0  finish 10  processors: 2 \nfound no problem \n",
     0},
    {"complete_with_skipped_record",
     "; MaxJobs: 3\n; MaxNodes: 4\n; MaxProcs: 4\n1 0 0 10 1\n2 -1 0 10 1\n3 0 0 10 1\n",
     "1 0 10 1\n3 0 10 3\n\n9 9 9\n",
     "skipping 1 id:2 r_j:-1 p_j:10 size_j:1\n"
     "read up to task id: 3 total tasks: 2 zero processing time tasks: 0 nonzero tasks: 2 "
     "skipped: 1\n"
     "id 1  start 0  finish 10  processors: 1 \nid 3  start 0  finish 10  processors: 3 \n"
     "found no problem \n",
     0},
    // Task 7 is read before the record with id n, and can never be scheduled.
    {"complete_with_id_above_n",
     "; MaxJobs: 3\n; MaxNodes: 4\n; MaxProcs: 4\n1 0 0 10 1\n7 0 0 10 1\n3 0 0 10 1\n",
     "3 0 10 3\n1 0 10 1\n",
     "read up to task id: 3 total tasks: 3 zero processing time tasks: 0 nonzero tasks: 3 "
     "skipped: 0\n"
     "id 3  start 0  finish 10  processors: 3 \nid 1  start 0  finish 10  processors: 1 \n"
     "found no problem \n",
     0},
    {"complete_without_zero_time_task", kTrace, "1 0 10 1 2\n2 10 30 1\n4 100 150 3 4\n",
     kSummary + "id 1  start 0  finish 10  processors: 1 2 \nid 2  start 10  finish 30  "
                "processors: 1 \nid 4  start 100  finish 150  processors: 3 4 \n"
                "found no problem \n",
     0},
    // Task 2 is truly missing: the report, with its lists bounded by the
    // largest id named.
    {"incomplete_task_missing", kTrace, "1 0 10 1 2\n4 100 150 3 4\n3 7 7 3\n",
     kSummary + "id 1  start 0  finish 10  processors: 1 2 \nid 4  start 100  finish 150  "
                "processors: 3 4 \nid 3  start 7  finish 7  processors: 3 \n"
                "too  few tasks in the schedule file\n3 tasks were OK\n"
                "tasks with 0 processing times to be skipped: 3, \n"
                "good tasks not mentioned up to task 3 :2, ",
     1},
    {"task_zero_conflict_reported",
     "; MaxJobs: 2\n; MaxNodes: 4\n; MaxProcs: 4\n0 0 0 10 1\n1 0 0 10 1\n2 0 0 10 1\n",
     "0 0 10 1\n1 5 15 1\n",
     "read up to task id: 2 total tasks: 3 zero processing time tasks: 0 nonzero tasks: 3 "
     "skipped: 0\n"
     "id 0  start 0  finish 10  processors: 1 \nid 1  start 5  finish 15  processors: 1 \n"
     " task 1 overlaps on processor 1 with task 0 in interval [5,15] \n",
     1},
    {"huge_processor_numbers",
     "; MaxJobs: 1\n; MaxNodes: 2000000000\n; MaxProcs: 2000000000\n1 0 0 10 2\n",
     "1 0 10 1999999999 2000000000\n",
     "read up to task id: 1 total tasks: 1 zero processing time tasks: 0 nonzero tasks: 1 "
     "skipped: 0\nid 1  start 0  finish 10  processors: 1999999999 2000000000 \nfound no problem \n",
     0},
};

// Inputs no scheduler would write; each gets its sound outcome.
const GoldenCase kHostileCases[] = {
    {"int32_extremes",
     "; MaxJobs: 2147483647\n; MaxNodes: 2147483647\n; MaxProcs: -2147483648\n"
     "-2147483648 0 0 10 1\n2147483647 2147483646 0 1 1\n",
     "2147483647 2147483646 2147483647 2147483647\n-2147483648 0 10 0\n",
     "Warning: MaxNodes=2147483647 different than MaxProcs=-2147483648 choosing 2147483647 as "
     "processor number\n"
     "read up to task id: 2147483647 total tasks: 2 zero processing time tasks: 0 nonzero tasks: "
     "2 skipped: 0\n"
     "id 2147483647  start 2147483646  finish 2147483647  processors: 2147483647 \n"
     "task -2147483648 has no record in the task file, exiting\n",
     1},
    {"record_id_beyond_32_bits", "; MaxJobs: 1\n; MaxNodes: 4\n; MaxProcs: 4\n4294967297 0 0 10 1\n",
     "", "line 4 of the task file: field 1 is out of range\n", 1},
    {"schedule_id_beyond_32_bits", kTrace, "99999999999999999999 0 10 1\n",
     kSummary + "line 1 of the schedule file: field 1 is out of range\n", 1},
    {"billions_claimed_over_three_records",
     "; MaxJobs: 2000000000\n; MaxRecords: 2100000000\n; MaxNodes: 2147483647\n"
     "; MaxProcs: 2000000000\n1 0 0 10 1\n2 0 0 10 1\n3 0 0 10 1\n",
     "3 0 10 2147483647\n1 0 10 2147483646\n2 0 10 1000000\n",
     "Warning: MaxRecords=2100000000 different than MaxJobs=2000000000 choosing 2000000000 as task "
     "number\n"
     "Warning: MaxNodes=2147483647 different than MaxProcs=2000000000 choosing 2147483647 as "
     "processor number\n"
     "Warning: a task with id==MaxJobs/MaxRecords not found. Reducing task number to the last id "
     "found: 3\n"
     "read up to task id: 3 total tasks: 3 zero processing time tasks: 0 nonzero tasks: 3 "
     "skipped: 0\n"
     "id 3  start 0  finish 10  processors: 2147483647 \nid 1  start 0  finish 10  processors: "
     "2147483646 \nid 2  start 0  finish 10  processors: 1000000 \nfound no problem \n",
     0},
    {"nul_bytes", bytes("; MaxJobs: 1\0x\n; MaxNodes: 4\n; MaxProcs: 4\n1 0 0 10 2\0junk\n"),
     bytes("1 0 10 1\0 2\n"),
     "read up to task id: 1 total tasks: 1 zero processing time tasks: 0 nonzero tasks: 1 "
     "skipped: 0\nid 1  start 0  finish 10  processors: 1 2 \nfound no problem \n",
     0},
    {"line_of_a_nul_byte", kTrace, bytes("\0\n"),
     kSummary + "line 1 of the schedule file: field 1 is not a number\n", 1},
    {"binary_garbage_trace", bytes("\x7f" "ELF\x02\x01\x01\0\0\xff\xfe;\n; MaxProcs: 1\n"), "",
     "can't find  MaxProcs  MaxJobsin file trace.swfheader \n", 1},
    {"binary_garbage_schedule", kTrace, bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR"),
     kSummary + "line 1 of the schedule file: field 1 is not a number\n", 1},
    // Found by fuzzing: a field of only zeros, longer than ten digits, at the
    // very end of the line.
    {"field_of_many_zeros", kTrace, "1 0 10 000000000000 2\n2 10 30 +0000000000001",
     kSummary + "id 1  start 0  finish 10  processors: 0 2 \nid 2  start 10  finish 30  "
                "processors: 1 \ntoo  few tasks in the schedule file\n2 tasks were OK\n"
                "tasks with 0 processing times to be skipped: \ngood tasks not mentioned up to "
                "task 2 :",
     1},
    {"schedule_is_dev_null", kTrace, "",
     kSummary + "too  few tasks in the schedule file\n0 tasks were OK\n"
                "tasks with 0 processing times to be skipped: \ngood tasks not mentioned up to task "
                "0 :",
     1, {"trace.swf", "/dev/null"}},
};

// Gives the rows of unusual input to the same tests as the ordinary ones, under the prefix
// Hostile. The two prefixes must differ, as they keep the two sets of test names apart.
INSTANTIATE_TEST_SUITE_P(Hostile, Golden, testing::ValuesIn(kHostileCases),
                         [](const testing::TestParamInfo<GoldenCase>& info) {
                           // Names the test after its row. Without this function gtest would
                           // number the rows, and inserting one would rename those after it.
                           return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Cases, Golden, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<GoldenCase>& info) {
                           return std::string(info.param.name);
                         });

// Compressed files that are broken: every line before the break is read and
// checked, then one message names the file.
TEST(GoldenCompressed, BrokenData) {
  // The part of the message shared by all broken files; the cases put the file's name before it.
  // It is the last line of such a report, after whatever could still be read.
  const std::string kBroken = ": compressed data is corrupt or truncated\n";
  const std::string two_lines = "1 0 10 1 2\n2 10 30 1\n";
  const std::string two_echoes =
      "id 1  start 0  finish 10  processors: 1 2 \nid 2  start 10  finish 30  processors: 1 \n";
  std::string bad_method = support::gzip(kTrace);
  // The third byte of a gzip header is the compression method, and 8 is deflate. With 7 nothing
  // can be decompressed, so the message is the whole report and not even the summary comes before
  // it.
  bad_method[2] = 7;  // not deflate
  std::string bad_checksum = support::gzip(two_lines);
  // A gzip member ends in eight bytes: four of checksum, then four of length. This flips one bit
  // in the first byte of the checksum and leaves the data whole, so both lines are decompressed
  // and echoed before the mismatch is found.
  bad_checksum[bad_checksum.size() - 8] ^= 1;
  const std::string gz = support::gzip(two_lines);
  // The names here are only printed on failure and are not gtest names, so they may contain
  // spaces.
  struct Case {
    const char* name;
    std::string trace;
    std::string schedule;
    std::string expected;
    int status;
  };
  // For a broken schedule the expected text is the summary, the echo of the lines that came out,
  // then the message. The members that must be read as one are split after 14 bytes: the first
  // line takes 11, so the cut falls inside the number 10 of the second line, and the halves make
  // sense only when joined without a gap.
  std::vector<Case> cases = {
      {"gzip trace with an unknown method", bad_method, kFeasible, "file trace.swf" + kBroken, 1},
      {"gzip schedule without its trailer", kTrace, gz.substr(0, gz.size() - 8),
       kSummary + two_echoes + "file schedule.txt" + kBroken, 1},
      {"gzip schedule with a wrong checksum", kTrace, bad_checksum,
       kSummary + two_echoes + "file schedule.txt" + kBroken, 1},
      {"gzip schedule with bytes after its member", kTrace, gz + "more\n",
       kSummary + two_echoes + "file schedule.txt" + kBroken, 1},
      // Not broken: lines after the n-th are never read, so neither is a
      // broken end there.
      {"gzip schedule broken after n lines", kTrace,
       support::gzip(kFeasible).substr(0, support::gzip(kFeasible).size() - 8),
       kSummary + kFeasibleEcho + "found no problem \n", 0},
      // Several gzip members, or zstd frames, read as one content.
      {"gzip members one after another", kTrace,
       support::gzip(kFeasible.substr(0, 14)) + support::gzip(kFeasible.substr(14)),
       kSummary + kFeasibleEcho + "found no problem \n", 0},
  };
  // Added at run time, because these cases need a zstd compressor and a binary that can read the
  // format.
  if (support::kHaveZstd) {
    // The four magic bytes alone mark the file as zstd. The readable header line after them must
    // not be taken as a plain trace, so the run ends with the message and nothing else.
    cases.push_back({"zstd magic and then no frame",
                     std::string("\x28\xb5\x2f\xfd") + "; MaxJobs: 1\n", kFeasible,
                     "file trace.swf" + kBroken, 1});
    // Six bytes hold the four of the magic number and little of the frame after it. No line can be
    // decompressed, so the message follows the summary directly, without an echo.
    cases.push_back({"zstd schedule cut after its frame header", kTrace,
                     support::zstd(two_lines).substr(0, 6), kSummary + "file schedule.txt" + kBroken,
                     1});
    cases.push_back({"zstd frames one after another", kTrace,
                     support::zstd(kFeasible.substr(0, 14)) + support::zstd(kFeasible.substr(14)),
                     kSummary + kFeasibleEcho + "found no problem \n", 0});
  }
  const fs::path dir = fs::temp_directory_path() / ("tessivo_broken_" + std::to_string(getpid()));
  for (const Case& c : cases) {
    // Made and removed again for each case, so that no case can pass with a file of the one before
    // it.
    fs::create_directories(dir);
    std::ofstream(dir / "trace.swf", std::ios::binary) << c.trace;
    std::ofstream(dir / "schedule.txt", std::ios::binary) << c.schedule;
    const RunResult result = run_tessivo(dir, {"trace.swf", "schedule.txt"});
    EXPECT_EQ(result.out, c.expected) << c.name;
    EXPECT_EQ(result.status, c.status) << c.name;
    fs::remove_all(dir);
  }
}

// tessivo-report's command line, its JSON document and its summary.
TEST(GoldenReport, CommandLineAndOutputs) {
  const fs::path dir = fs::temp_directory_path() / ("tessivo_report_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "trace.swf") << kTrace;
  std::ofstream(dir / "schedule.txt") << "1 0 10 1 2\n2 5 25 2\n2 10 30 1\n3 7 7 3\n";
  // The metrics cover tasks 1, 2 and 3 as accepted. The area is 10 * 2 + 20 * 1 + 0 = 40, and the
  // utilization 40 / (4 * 30). The waits are 0, 5 and 7, the turnarounds 10, 25 and 7. The
  // slowdown leaves out task 3, which takes no time: 10 / 10 and 25 / 20 average 1.125. The
  // bounded one divides by at least tau = 10 and is at least 1, so it averages 1, 1.25 and 1.
  const std::string json =
      "{\n"
      "  \"verdict\": \"violation\",\n"
      "  \"message\": \"task 2 overlaps on processor 2 with task 1 in interval [5,25]\",\n"
      "  \"violations\": [\n"
      "    {\"line\": 2, \"task\": 2, \"message\": \"task 2 overlaps on processor 2 with task 1 "
      "in interval [5,25]\", \"kind\": \"overlap\", \"start\": 5, \"finish\": 25, \"ready\": 5, "
      "\"duration\": 20, \"width\": 1, \"processor\": 2, \"position\": 0, \"other_task\": 1}\n"
      "  ],\n"
      "  \"missing_tasks\": [],\n"
      "  \"processors\": 4,\n"
      "  \"task_count\": 4,\n"
      "  \"lines_read\": 4,\n"
      "  \"metrics\": {\n"
      "    \"tasks\": 3,\n"
      "    \"area\": 40,\n"
      "    \"first_submit\": 0,\n"
      "    \"first_start\": 0,\n"
      "    \"last_finish\": 30,\n"
      "    \"makespan\": 30,\n"
      "    \"utilization\": 0.3333333333333333,\n"
      "    \"wait\": {\"mean\": 4, \"median\": 5, \"p90\": 7, \"p99\": 7, \"max\": 7},\n"
      "    \"turnaround\": {\"mean\": 14, \"median\": 10, \"p90\": 25, \"p99\": 25, \"max\": 25},\n"
      "    \"slowdown\": {\"mean\": 1.125, \"median\": 1.125, \"p90\": 1.25, \"p99\": 1.25, "
      "\"max\": 1.25, \"tasks\": 2},\n"
      "    \"bounded_slowdown\": {\"mean\": 1.0833333333333333, \"median\": 1, \"p90\": 1.25, "
      "\"p99\": 1.25, \"max\": 1.25, \"tau\": 10},\n"
      "    \"sum_completion\": 47,\n"
      "    \"sum_turnaround\": 42,\n"
      "    \"users\": null\n"
      "  }\n"
      "}\n";
  // The same run as text for people. Where the JSON document has 1.0833333333333333 this has
  // 1.083, and columns are padded to their widest entry, so a longer number or label moves the
  // whole table.
  const std::string summary =
      "verdict: violation\n"
      "message: task 2 overlaps on processor 2 with task 1 in interval [5,25]\n"
      "violations: 1\n"
      "  line 2: task 2 overlaps on processor 2 with task 1 in interval [5,25]\n"
      "\n"
      "processors (m)  4\n"
      "task count (n)  4\n"
      "lines read      4\n"
      "tasks           3\n"
      "area            40\n"
      "first_submit    0\n"
      "first_start     0\n"
      "last_finish     30\n"
      "makespan        30\n"
      "utilization     0.3333\n"  // four significant digits; the JSON document has them all
      "sum_completion  47\n"
      "sum_turnaround  42\n"
      "\n"
      "                  mean   median  max\n"
      "wait              4      5       7\n"
      "turnaround        14     10      25\n"
      "slowdown          1.125  1.125   1.25  over 2 tasks with p > 0\n"
      "bounded_slowdown  1.083  1       1.25  tau 10\n";
  // Unlike the cases of the Golden tables, these also compare standard error, because
  // tessivo-report sends complaints about its command line there.
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
    std::string err;
  };
  // Status 1 means that the check ran into a violation or an unreadable file, and the verdict is
  // on standard output. Status 2 means that the command line or the output file was no use:
  // standard output stays empty and one line on standard error says why. The second row has an
  // option between the two files, and "-1" is taken as the value of --tau rather than as an
  // option.
  const Case cases[] = {
      {{"--all", "--json", "-", "trace.swf", "schedule.txt"}, json, 1, ""},
      {{"trace.swf", "--all", "schedule.txt"}, summary, 1, ""},
      // An error: the verdict and the message alone.
      {{"trace.swf", "missing.txt"}, "verdict: error\nmessage: file missing.txt does not exist\n", 1,
       ""},
      {{"--version"}, "tessivo-report " TESSIVO_VERSION "\n", 0, ""},
      {{"trace.swf"}, "", 2,
       "tessivo-report: needs a task file and a schedule file (see --help)\n"},
      {{"--tau", "-1", "trace.swf", "schedule.txt"}, "", 2,
       "tessivo-report: --tau needs a positive number of seconds, not '-1' (see --help)\n"},
      {{"--json", "no_folder/out.json", "trace.swf", "schedule.txt"}, "", 2,
       "tessivo-report: cannot write no_folder/out.json: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const RunResult result = run_tessivo(dir, c.args, -1, nullptr, TESSIVO_REPORT_BINARY);
    EXPECT_EQ(result.out, c.out) << c.args[0];
    EXPECT_EQ(result.status, c.status) << c.args[0];
    EXPECT_EQ(result.err, c.err) << c.args[0];
  }
  const RunResult help = run_tessivo(dir, {"--help"}, -1, nullptr, TESSIVO_REPORT_BINARY);
  // Only the first line of the help is compared, so the descriptions of options can change without
  // touching this test.
  EXPECT_TRUE(help.out.starts_with("usage: tessivo-report [options] task-file schedule-file [schedule-file...]\n"));
  EXPECT_EQ(help.status, 0);
  fs::remove_all(dir);
}

// The report cannot be written: status 1, never 0, and a message, except for
// a reader that closed the pipe: it stopped reading on purpose.
TEST(GoldenOutput, UnwritableReport) {
  const fs::path dir = fs::temp_directory_path() / ("tessivo_full_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "trace.swf") << kTrace;
  std::ofstream(dir / "schedule.txt") << kFeasible;

  // Linux lets this device be opened and then fails each write to it with "No space left on
  // device", so a full disk needs no real one.
  const int full = open("/dev/full", O_WRONLY);
  // Must stop the test at once: run_tessivo takes a negative descriptor as none given, and would
  // let the report go to a file and succeed.
  ASSERT_GE(full, 0);
  const RunResult on_full_disk = run_tessivo(dir, {"trace.swf", "schedule.txt"}, full);
  close(full);
  EXPECT_EQ(on_full_disk.status, 1);
  EXPECT_EQ(on_full_disk.err, "tessivo: cannot write the report: No space left on device\n");

  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  // Closed before the run starts, so the very first write of the report finds no reader and the
  // result does not depend on timing.
  close(pipe_ends[0]);  // the reader has gone
  const RunResult on_closed_pipe = run_tessivo(dir, {"trace.swf", "schedule.txt"}, pipe_ends[1]);
  // The child had its own copy of the writing end, so this one belongs to the test and has to be
  // closed here.
  close(pipe_ends[1]);
  // Asks for an ordinary exit. A run killed by SIGPIPE, signal 13, would be returned as 128 + 13 =
  // 141.
  EXPECT_EQ(on_closed_pipe.status, 1);
  EXPECT_EQ(on_closed_pipe.err, "");
  fs::remove_all(dir);
}

// A schedule line of 50 MB: a task of time 0 on 25 million processors.
TEST(GoldenHuge, FiftyMegabyteLine) {
  const fs::path dir = fs::temp_directory_path() / ("tessivo_huge_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // Each processor takes two bytes in the line, a digit and a separator, which makes the 50 MB.
  // The trace gives this same count as the size of the task, since the number of processors listed
  // has to match it.
  constexpr int kProcessors = 25000000;
  std::ofstream(dir / "trace.swf")
      << "; MaxJobs: 1\n; MaxNodes: 4\n; MaxProcs: 4\n1 0 0 0 " << kProcessors << "\n";
  std::string line = "1 0 0 ";
  // Only processors 3 and 0 are named, over and over, on a machine with m = 4. A task that takes
  // no time overlaps nothing, itself included, so the repeats are no conflict. The separators
  // alternate between comma and space, while the echo has spaces throughout.
  for (int k = 0; k < kProcessors; ++k) line += k % 2 == 0 ? "3," : "0 ";
  std::ofstream(dir / "schedule.txt") << line << "\n";
  std::string expected =
      "read up to task id: 1 total tasks: 1 zero processing time tasks: 1 nonzero tasks: 0 "
      "skipped: 0\nid 1  start 0  finish 0  processors: ";
  for (int k = 0; k < kProcessors; ++k) expected += k % 2 == 0 ? "3 " : "0 ";
  expected += "\nfound no problem \n";
  // Runs under the same limit on address space as the small cases, outside sanitizer builds, so
  // the line and its echo have to fit into 1 GiB.
  const RunResult result = run_tessivo(dir, {"trace.swf", "schedule.txt"});
  EXPECT_EQ(result.status, 0);
  // Compares inside EXPECT_TRUE, because EXPECT_EQ would print both texts of some 50 MB on a
  // mismatch. Only the length is shown.
  EXPECT_TRUE(result.out == expected) << "output of " << result.out.size() << " bytes differs";
  fs::remove_all(dir);
}

// Standard input, named "-", in messages and on both command lines.
TEST(GoldenStandardInput, Messages) {
  const fs::path dir = fs::temp_directory_path() / ("tessivo_stdin_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "trace.swf") << kTrace;
  std::ofstream(dir / "schedule.txt") << kFeasible;
  const std::string two_lines = "1 0 10 1 2\n2 10 30 1\n";
  // Cut by eight bytes in the case that uses it, which removes the trailer and leaves both lines
  // readable.
  const std::string gz = support::gzip(two_lines);
  struct Case {
    const char* binary;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    int status;
    std::string err;
  };
  // One stream cannot serve as two files, and the programs refuse it differently: tessivo prints
  // the message as its report with status 1, tessivo-report treats it as a wrong command line with
  // status 2. Where a file would be named, the messages say "standard input", and the sentence
  // about the header is worded differently from the one for a named file.
  const Case cases[] = {
      {TESSIVO_BINARY, {"-", "-"}, kFeasible,
       "the task file and the schedule file cannot both be standard input \n", 1, ""},
      {TESSIVO_BINARY, {"trace.swf", "-"}, gz.substr(0, gz.size() - 8),
       kSummary +
           "id 1  start 0  finish 10  processors: 1 2 \nid 2  start 10  finish 30  processors: 1 \n"
           "standard input: compressed data is corrupt or truncated\n",
       1, ""},
      {TESSIVO_BINARY, {"-", "schedule.txt"}, "; MaxProcs: 4\n",
       "can't find  MaxJobsin the header of standard input \n", 1, ""},
      {TESSIVO_REPORT_BINARY, {"-", "-"}, kFeasible, "", 2,
       "tessivo-report: the task file and the schedule file cannot both be standard input (-) "
       "(see --help)\n"},
      {TESSIVO_REPORT_BINARY, {"--json", "-", "trace.swf", "-"}, support::gzip("1 0 10 1 2\n1 0 10 3\n"),
       "{\n"
       "  \"verdict\": \"violation\",\n"
       "  \"message\": \"task 1 is scheduled more than once, exiting\",\n",
       1, ""},
      {TESSIVO_REPORT_BINARY, {"--json", "-", "-", "schedule.txt"}, "; nothing\n",
       "{\n"
       "  \"verdict\": \"error\",\n"
       "  \"message\": \"can't find  MaxProcs  MaxJobsin the header of standard input\",\n",
       1, ""},
  };
  for (const Case& c : cases) {
    // The input is piped in even when the program refuses its arguments without reading it.
    // write_all then stops at the closed pipe, or leaves the bytes unread in it, and the test goes
    // on.
    const RunResult result = run_tessivo(dir, c.args, -1, nullptr, c.binary, &c.input);
    // A JSON document is compared up to its message.
    EXPECT_EQ(result.out.substr(0, c.out.size()), c.out) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(result.status, c.status) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(result.err, c.err) << c.args[0] << " " << c.args[1];
  }
  fs::remove_all(dir);
}

// A schedule written into a pipe line by line, the pipe kept open: the echo
// of each line comes back before the next is written, and a violation
// before tessivo reads any further.
TEST(GoldenStandardInput, EchoesEachLineAsItIsWritten) {
  const fs::path dir = fs::temp_directory_path() / ("tessivo_stream_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "trace.swf") << kTrace;
  // The pipes are set up by hand because run_tessivo writes all the input and closes it before it
  // looks at any output. Here the two have to alternate.
  int input[2];
  int output[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(pipe(output), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || dup2(input[0], STDIN_FILENO) < 0 ||
        dup2(output[1], STDOUT_FILENO) < 0) {
      _exit(127);
    }
    // The copies made by dup2 stay open; the originals must go. With its own copy of the input's
    // writing end the program could never see the end of its input.
    for (const int fd : {input[0], input[1], output[0], output[1]}) close(fd);
    // execl takes a list of arguments without a fixed length, so the null pointer that ends it
    // needs its type spelled out.
    execl(TESSIVO_BINARY, TESSIVO_BINARY, "trace.swf", "-", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input[0]);
  // With this copy open, reading the report would never come to an end after tessivo has exited,
  // and the test would have to wait for its time limit.
  close(output[1]);
  std::string report;
  // Reads the report until it is `expected`; a guard against a test that
  // would hang, not a measure of speed.
  const auto read_until = [&](const std::string& expected) {
    // Stops as soon as enough bytes are there, since waiting for more would block until the next
    // line is written. `report` keeps growing from call to call, so the comparison is with
    // everything printed so far.
    while (report.size() < expected.size()) {
      pollfd ready{output[0], POLLIN, 0};
      // Waits up to 30 seconds for output. On a time-out or an error the loop ends with what has
      // arrived, and the caller's comparison fails and shows how far the report got.
      if (poll(&ready, 1, 30000) <= 0) break;
      char block[4096];
      const ssize_t got = read(output[0], block, sizeof block);
      // 0 means that tessivo has closed its output, a negative value that the read failed; nothing
      // more will come in either case.
      if (got <= 0) break;
      report.append(block, static_cast<std::size_t>(got));
    }
    // Returned whole, even if more came than was asked for, so output that should not be there yet
    // also fails the comparison.
    return report;
  };
  // The summary is not waited for on its own; it is expected together with the echo of the first
  // line.
  std::string expected = kSummary;
  // The third line names task 1 again, which ends the run with a message and without an echo of
  // the line.
  const std::pair<std::string, std::string> steps[] = {
      {"1 0 10 1 2\n", "id 1  start 0  finish 10  processors: 1 2 \n"},
      {"2 10 30 1\n", "id 2  start 10  finish 30  processors: 1 \n"},
      {"1 0 10 3\n", "task 1 is scheduled more than once, exiting\n"},
  };
  for (const auto& [line, echo] : steps) {
    // The line goes out while the writing end stays open, so tessivo cannot rely on the end of
    // input to flush its echo. If it held the echo back, read_until would run into its time limit.
    write_all(input[1], line);
    expected += echo;
    EXPECT_EQ(read_until(expected), expected);
  }
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);  // tessivo ends with the pipe still open
  EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 1);
  // Comes after the wait on purpose. Closed earlier, it would give tessivo an end of input, and a
  // program that wrongly read on after the violation would still finish.
  close(input[1]);
  close(output[0]);
  fs::remove_all(dir);
}

// Several schedules of one trace compared: the comparison's JSON document
// holds, for each schedule, its label, its file and exactly the keys of its
// own document; the summary gives a verdict each, then the table; the
// status is 0 only when every schedule passes.
TEST(GoldenCompare, AgreesWithSingleRuns) {
  const fs::path dir = fs::temp_directory_path() / ("tessivo_compare_" + std::to_string(getpid()));
  // Makes both folders at once. The second is needed for a schedule with the same file name as the
  // first.
  fs::create_directories(dir / "other");
  std::ofstream(dir / "trace.swf") << kTrace;
  std::ofstream(dir / "fcfs.txt") << kFeasible;
  std::ofstream(dir / "other" / "fcfs.txt") << "1 0 10 1 2\n2 5 25 2\n";
  // A sound first line and nothing more, so this schedule is incomplete. Its name also shows that
  // the ending .gz is left out of the label.
  std::ofstream(dir / "short.txt.gz", std::ios::binary) << support::gzip("1 0 10 1 2\n");
  // The first named with its folder, ".", which its label leaves out.
  const std::vector<std::string> schedules = {"./fcfs.txt", "other/fcfs.txt", "short.txt.gz",
                                              "missing.txt"};
  // The labels the program should derive by itself. The two files called fcfs.txt would be
  // indistinguishable by name alone, so the second keeps its folder.
  const std::vector<std::string> labels = {"fcfs.txt", "other/fcfs.txt", "short.txt",
                                           "missing.txt"};
  std::vector<std::string> args = {"--json", "all.json", "trace.swf"};
  args.insert(args.end(), schedules.begin(), schedules.end());
  const RunResult compared = run_tessivo(dir, args, -1, nullptr, TESSIVO_REPORT_BINARY);
  // One schedule passes and three do not: a violation, an incomplete one and a missing file. The
  // missing file does not stop the comparison, and nothing goes to standard error.
  EXPECT_EQ(compared.status, 1);
  EXPECT_EQ(compared.err, "");

  // The facts about the trace stand once at the top. The loop below then adds the entry of each
  // schedule, built from a run on that schedule alone, so the test needs no expected metrics
  // written out.
  std::string expected = "{\n  \"trace\": \"trace.swf\",\n  \"processors\": 4,\n  \"task_count\": 4,\n"
                         "  \"schedules\": [";
  for (std::size_t k = 0; k < schedules.size(); ++k) {
    const std::string& file = schedules[k];
    const RunResult single = run_tessivo(dir, {"--json", "one.json", "trace.swf", file}, -1,
                                         nullptr, TESSIVO_REPORT_BINARY);
    // Checks the parts as well: the first schedule is the one that passes.
    EXPECT_EQ(single.status, k == 0 ? 0 : 1);
    const std::string own = read_file(dir / "one.json");
    expected += std::string(k == 0 ? "" : ",") + "\n    {\n      \"label\": \"" +
                labels[k] + "\",\n      \"file\": \"" + file + "\",";
    // Takes the members out of the single document. It starts with "{" and ends with a line end,
    // "}" and a line end, so skipping one character and taking size - 4 leaves out exactly the
    // first character and the last three.
    for (const char c : own.substr(1, own.size() - 4)) {
      expected += c;
      // Indents by four more spaces after each line end, because the members now sit two levels
      // deeper. Those at two spaces land at six, in line with the label and the file added above.
      if (c == '\n') expected += "    ";
    }
    expected += "\n    }";
  }
  expected += "\n  ]\n}\n";
  EXPECT_EQ(read_file(dir / "all.json"), expected);

  // The labels are given after the files and are matched to the schedules in order. They replace
  // the derived names in both the verdicts and the table.
  const RunResult summary = run_tessivo(dir, {"trace.swf", "fcfs.txt", "other/fcfs.txt", "--label",
                                              "one", "--label", "two"},
                                        -1, nullptr, TESSIVO_REPORT_BINARY);
  EXPECT_EQ(summary.status, 1);
  // The stars all stay with the schedule that passed, although the other has the shorter makespan
  // and no waiting: figures from a schedule with a violation do not compete. Its row covers only
  // task 1, accepted before the conflict, with a utilization of 20 / (4 * 10) = 0.5. In the first
  // row the area of 140 gives 140 / (4 * 150) = 0.2333.
  EXPECT_EQ(summary.out,
            "one:  passed\n"
            "two:  violation  task 2 overlaps on processor 2 with task 1 in interval [5,25]\n"
            "\n"
            "schedule  tasks   makespan   utilization   mean wait   p90 wait   max wait   "
            "mean bounded slowdown   p90 bounded slowdown   max bounded slowdown   mean turnaround\n"
            "one          4*      150*      0.2333*         3*        7*        7*  "
            "               1.062*                 1.25*                 1.25*              23*\n"
            "two          1        10          0.5          0         0         0  "
            "                    1                     1                     1               10\n"
            "* the best of its column\n");
  // The same file twice is a valid comparison, and as both pass the status is 0. Only the start of
  // the column names is checked.
  const RunResult passing = run_tessivo(dir, {"--table", "csv", "trace.swf", "fcfs.txt", "fcfs.txt"},
                                        -1, nullptr, TESSIVO_REPORT_BINARY);
  EXPECT_EQ(passing.status, 0);
  EXPECT_TRUE(passing.out.starts_with("schedule,tasks,")) << passing.out;
  fs::remove_all(dir);
}

// A schedule written as an SWF log: recognised by its first line, checked
// by tessivo-report against an SWF trace (the trace's own log too), refused
// against a workload; tessivo itself reads its own format only.
TEST(GoldenSwfLog, ReportChecksTheLogAgainstTheTrace) {
  const fs::path dir = fs::temp_directory_path() / ("tessivo_swf_log_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // As a log this trace passes: a start is the submit time plus the wait, so jobs 1 and 2 run from
  // 5 to 15 on two processors each, and job 3 starts at 5 + 10 = 15 on all four, just as they end.
  const std::string trace =
      "; MaxJobs: 3\n; MaxRecords: 3\n; MaxProcs: 4\n"
      "1 0 5 10 2 -1 -1 2 20 -1 1 7\n2 0 5 10 2 -1 -1 2 20 -1 1 8\n3 5 10 20 4 -1 -1 4 30 -1 1 7\n";
  std::ofstream(dir / "trace.swf") << trace;
  std::ofstream(dir / "log.swf") << "; from a simulator\n1 0 0 10 2\n2 0 0 10 2\n3 5 4 20 4\n";
  // A small workload in JSON, there only to be combined with the log. Raw strings keep its quotes
  // readable, and the adjacent pieces are joined into one text.
  std::ofstream(dir / "workload.json")
      << R"({"nb_res": 4, "jobs": [{"id": 1, "subtime": 0, "res": 2, "profile": "ten"}],)"
         R"( "profiles": {"ten": {"type": "delay", "delay": 10}}})";
  struct Case {
    std::vector<std::string> args;
    const char* binary;
    std::string out;  // the beginning of standard output
    int status;
  };
  // A log names no processors, so the violation reports a count of busy ones instead of an overlap
  // on one of them. The last case gives the same log to tessivo, which takes its first line as a
  // schedule line and stops at the semicolon.
  const Case cases[] = {
      {{"trace.swf", "trace.swf"}, TESSIVO_REPORT_BINARY,
       "verdict: passed\n\nprocessors (m)  4\ntask count (n)  3\nlines read      3\ntasks           3\n", 0},
      {{"trace.swf", "log.swf"}, TESSIVO_REPORT_BINARY,
       "verdict: violation\nmessage: line 4 of the SWF log: job 3 starts @ 9, when 8 processors are busy, "
       "more than the 4 of the machine: jobs 1 2 3\n",
       1},
      {{"--json", "-", "trace.swf", "log.swf"}, TESSIVO_REPORT_BINARY,
       "{\n  \"verdict\": \"violation\",\n  \"message\": \"line 4 of the SWF log: job 3 starts @ 9, when 8 "
       "processors are busy, more than the 4 of the machine: jobs 1 2 3\",\n  \"violations\": [\n    "
       "{\"line\": 4, \"task\": 3, \"message\": \"line 4 of the SWF log: job 3 starts @ 9, when 8 processors "
       "are busy, more than the 4 of the machine: jobs 1 2 3\", \"kind\": \"oversubscribed\", \"start\": 9, "
       "\"finish\": 29, \"ready\": 5, \"duration\": 20, \"width\": 4, \"count\": 8}\n  ],\n",
       1},
      {{"workload.json", "log.swf"}, TESSIVO_REPORT_BINARY,
       "verdict: error\nmessage: the schedule is an SWF log, which is checked against an SWF trace, and the "
       "task file is a Batsim workload\n",
       1},
      {{"trace.swf", "log.swf"}, TESSIVO_BINARY,
       "read up to task id: 3 total tasks: 3 zero processing time tasks: 0 nonzero tasks: 3 skipped: 0\n"
       "line 1 of the schedule file: field 1 is not a number\n",
       1},
  };
  for (const Case& c : cases) {
    const RunResult result = run_tessivo(dir, c.args, -1, nullptr, c.binary);
    // What follows the expected beginning is not compared, so these cases do not depend on the
    // metrics.
    EXPECT_EQ(result.out.substr(0, c.out.size()), c.out) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(result.status, c.status) << c.args[0] << " " << c.args[1];
  }
  fs::remove_all(dir);
}

// Batsim's jobs.csv as the schedule, against an SWF trace or a Batsim JSON
// workload: recognised by its header whatever its name or compression, its
// times with fractions kept, its rejected jobs listed apart.
TEST(GoldenBatsim, JobsFileAndWorkload) {
  const fs::path dir = fs::temp_directory_path() / ("tessivo_batsim_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "trace.swf") << kTrace;
  std::ofstream(dir / "fcfs.txt") << kFeasible;
  // Jobs 1 and 2 ran, job 2 half a second after job 1 ended, and "1-2" is a range of processors.
  // Job 4 was rejected and has empty fields for its times and processors, which must not be taken
  // for missing numbers. Task 3 of the trace has no row, and since it takes no time the schedule
  // is complete without it.
  const std::string jobs =
      "job_id,workload_name,profile,submission_time,requested_number_of_resources,requested_time,"
      "success,final_state,starting_time,execution_time,finish_time,waiting_time,turnaround_time,"
      "stretch,allocated_resources,consumed_energy,metadata\n"
      "1,w0,delay,0.000000,2,-1.000000,1,COMPLETED_SUCCESSFULLY,0.000000,10.000000,10.000000,"
      "0.000000,10.000000,1.000000,1-2,-1,\n"
      "2,w0,delay,5.000000,1,-1.000000,1,COMPLETED_SUCCESSFULLY,10.500000,20.000000,30.500000,"
      "5.500000,25.500000,1.275000,1,-1,\n"
      "4,w0,delay,100.000000,2,-1.000000,0,REJECTED,,,,,,,,-1,\n";
  std::ofstream(dir / "out_jobs.csv") << jobs;
  // The name says nothing about the format inside, so both the compression and the column names
  // have to be recognised from the content.
  std::ofstream(dir / "jobs.gz", std::ios::binary) << support::gzip(jobs);
  // As Excel and pandas' "utf-8-sig" save it.
  std::ofstream(dir / "marked_jobs.csv") << "\xEF\xBB\xBF" << jobs;
  // Job 2 uses a profile without a delay, so the workload gives no duration to hold its 20 seconds
  // against. The other two jobs have a delay of 10 seconds.
  std::ofstream(dir / "workload.json")
      << R"({"nb_res": 4, "jobs": [{"id": 1, "subtime": 0, "res": 2, "profile": "ten"},)"
         R"( {"id": 2, "subtime": 5, "res": 1, "profile": "smpi"},)"
         R"( {"id": 4, "subtime": 100, "res": 2, "profile": "ten"}],)"
         R"( "profiles": {"ten": {"type": "delay", "delay": 10}, "smpi": {"type": "smpi"}}})";

  // The rejected job is counted in the lines read, not in the tasks or the metrics. The waits are
  // 0 and 5.5 and the turnarounds 10 and 25.5, with means of 2.75 and 17.75. The area is 10 * 2 +
  // 20 * 1 = 40, which gives 40 / (4 * 30.5) = 0.3279.
  const std::string summary =
      "verdict: passed (1 job rejected)\n"
      "rejected jobs: 1: 4\n"
      "\n"
      "processors (m)  4\n"
      "task count (n)  4\n"
      "lines read      3\n"
      "tasks           2\n"
      "area            40\n"
      "first_submit    0\n"
      "first_start     0\n"
      "last_finish     30.5\n"
      "makespan        30.5\n"
      "utilization     0.3279\n"
      "sum_completion  40.5\n"
      "sum_turnaround  35.5\n"
      "\n"
      "                  mean   median  max\n"
      "wait              2.75   2.75    5.5\n"
      "turnaround        17.75  17.75   25.5\n"
      "slowdown          1.137  1.137   1.275  over 2 tasks with p > 0\n"
      "bounded_slowdown  1.137  1.137   1.275  tau 10\n";
  // The same jobs against the workload: the duration of job 2 cannot be checked, and the report
  // says so rather than passing over it.
  const std::string on_workload =
      "verdict: passed (1 job rejected)\n"
      "rejected jobs: 1: 4\n"
      "durations not checked: 1 job, whose profile fixes none\n"
      "\n"
      "processors (m)  4\n"
      "task count (n)  4\n"
      "lines read      3\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;  // the beginning of standard output
    int status;
    std::string err;
  };
  // The first three cases expect one and the same summary from the plain, the compressed and the
  // marked file. With --workload w1 all three rows belong to another workload, so tasks 1, 2 and 4
  // are missing; task 3 is not listed, as it takes no time. Near the end, a schedule in tessivo's
  // format is compared with a jobs file, and the status is 0 although a job was rejected.
  const Case cases[] = {
      {{"trace.swf", "out_jobs.csv"}, summary, 0, ""},
      {{"trace.swf", "jobs.gz"}, summary, 0, ""},
      {{"trace.swf", "marked_jobs.csv"}, summary, 0, ""},
      {{"workload.json", "marked_jobs.csv"}, on_workload, 0, ""},
      {{"--workload", "w0", "--time-tolerance", "0.5", "trace.swf", "out_jobs.csv"}, summary, 0, ""},
      {{"--workload", "w1", "trace.swf", "out_jobs.csv"},
       "verdict: incomplete\nmessage: too few jobs in the jobs file\nmissing tasks: 3: 1 2 4\n"
       "rows of other workloads: 3, not checked\n",
       1, ""},
      {{"workload.json", "out_jobs.csv"}, on_workload, 0, ""},
      {{"workload.json", "fcfs.txt"},
       "verdict: error\nmessage: the task file is a Batsim workload, and the schedule is in no format "
       "checked against it: tried Batsim's jobs.csv (a first line of column names, job_id first); "
       "an SWF log and tessivo's format are checked against an SWF trace\n",
       1, ""},
      {{"--json", "-", "trace.swf", "out_jobs.csv"},
       "{\n"
       "  \"verdict\": \"passed\",\n"
       "  \"message\": null,\n"
       "  \"violations\": [],\n"
       "  \"missing_tasks\": [],\n"
       "  \"rejected_tasks\": [4],\n"
       "  \"unchecked_durations\": 0,\n"
       "  \"other_workload_rows\": 0,\n"
       "  \"processors\": 4,\n"
       "  \"task_count\": 4,\n"
       "  \"lines_read\": 3,\n"
       "  \"metrics\": {\n"
       "    \"tasks\": 2,\n"
       "    \"area\": 40,\n"
       "    \"first_submit\": 0,\n"
       "    \"first_start\": 0,\n"
       "    \"last_finish\": 30.5,\n"
       "    \"makespan\": 30.5,\n",
       0, ""},
      {{"trace.swf", "fcfs.txt", "out_jobs.csv"},
       "fcfs.txt:      passed\n"
       "out_jobs.csv:  passed (1 job rejected)\n",
       0, ""},
      {{"--time-tolerance", "-1", "trace.swf", "out_jobs.csv"}, "", 2,
       "tessivo-report: --time-tolerance needs a number of seconds from 0 to 10^12, not '-1' "
       "(see --help)\n"},
  };
  for (const Case& c : cases) {
    const RunResult result = run_tessivo(dir, c.args, -1, nullptr, TESSIVO_REPORT_BINARY);
    // Standard output is compared as far as the expected text goes; the status and standard error
    // are compared in full.
    EXPECT_EQ(result.out.substr(0, c.out.size()), c.out) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(result.status, c.status) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(result.err, c.err) << c.args[0] << " " << c.args[1];
  }
  fs::remove_all(dir);
}

}  // namespace
