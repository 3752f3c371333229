// End-to-end: tessivo-report's output files replace their targets whole or
// not at all. Runs the built binary in a folder of its own and compares the
// folder's entries, bytes and links, before and after.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "four_tasks.h"

namespace {

namespace fs = std::filesystem;

const std::string& kTrace = kFourTaskTrace;
const std::string& kSchedule = kFourTaskSchedule;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every entry under `folder`: a file's bytes and mode, a link's target, or
// "folder". Equal snapshots mean nothing was added, removed or changed.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    const fs::file_status status = entry.symlink_status();
    if (fs::is_symlink(status)) {
      entries[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_directory(status)) {
      entries[name] = "folder";
    } else if (fs::is_regular_file(status)) {
      // Long contents by their size and hash, so that a failure stays readable.
      const std::string bytes = read_file(entry.path());
      entries[name] = "mode " + std::to_string(static_cast<int>(status.permissions())) + ": " +
                      (bytes.size() <= 160 ? bytes
                                           : std::to_string(bytes.size()) + " bytes, hash " +
                                                 std::to_string(std::hash<std::string>{}(bytes)));
    } else {
      entries[name] = "special";  // a FIFO: reading it would wait for a writer
    }
  }
  return entries;
}

// The names under `folder` that look like temporary output files.
std::vector<std::string> temporaries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".tmp-") != std::string::npos) names.push_back(name);
  }
  return names;
}

struct RunResult {
  int status;  // the exit status, or 128 + the signal that ended the run
  std::string out;
  std::string err;
};

class ReportOutputs : public testing::Test {
 protected:
  void SetUp() override {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    base_ = fs::temp_directory_path() /
            ("tessivo_outputs_" + std::to_string(getpid()) + "_" + test->name());
    fs::remove_all(base_);
    fs::create_directories(work_ = base_ / "work");
    write("trace.swf", kTrace);
    write("schedule.txt", kSchedule);
  }
  void TearDown() override { fs::remove_all(base_); }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(work_ / name, std::ios::binary) << text;
  }

  // Starts tessivo-report in the work folder, its standard output and error
  // going to files outside it. `setup` runs in the child before the exec.
  pid_t start(const std::vector<std::string>& args, const std::function<void()>& setup = {}) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(work_.c_str()) != 0) _exit(127);
      const int out = open((base_ / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open((base_ / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) {
        _exit(127);
      }
      // A shell may start the tests with SIGINT ignored; the run must see it.
      for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) signal(signal_number, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      if (setup) setup();
      std::vector<char*> argv{const_cast<char*>(TESSIVO_REPORT_BINARY)};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(TESSIVO_REPORT_BINARY, argv.data());
      _exit(127);
    }
    return pid;
  }

  RunResult wait_for(pid_t pid) {
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    return {WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status),
            read_file(base_ / "stdout.txt"), read_file(base_ / "stderr.txt")};
  }

  RunResult run(const std::vector<std::string>& args, const std::function<void()>& setup = {}) {
    return wait_for(start(args, setup));
  }

  fs::path base_;
  fs::path work_;
};

// The slip that replaced a trace by a CSV header, and its variants: an
// output naming an input, by the same path or another (./name, a hard link,
// a symbolic link), or two outputs naming one file. Refused before anything
// is read or written.
TEST_F(ReportOutputs, OutputNamingAnInputOrAnotherOutputIsRefused) {
  fs::create_hard_link(work_ / "trace.swf", work_ / "trace-link.swf");
  fs::create_symlink("schedule.txt", work_ / "schedule-link.txt");
  write("out.json", "old report\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--csv", "trace.swf", "trace.swf", "schedule.txt"},
       "--csv trace.swf would overwrite the task file trace.swf"},
      {{"--json", "out.json", "--html", "./schedule.txt", "trace.swf", "schedule.txt"},
       "--html ./schedule.txt would overwrite the schedule file schedule.txt"},
      {{"--svg", "trace-link.swf", "trace.swf", "schedule.txt"},
       "--svg trace-link.swf would overwrite the task file trace.swf"},
      {{"--json", "trace.swf", "./trace-link.swf", "schedule.txt"},
       "--json trace.swf would overwrite the task file ./trace-link.swf"},
      {{"--csv", "schedule-link.txt", "trace.swf", "schedule.txt"},
       "--csv schedule-link.txt would overwrite the schedule file schedule.txt"},
      // An input that does not exist is still refused as an output.
      {{"--csv", "missing.swf", "missing.swf", "schedule.txt"},
       "--csv missing.swf would overwrite the task file missing.swf"},
      {{"--json", "out.json", "--csv", "out.json", "trace.swf", "schedule.txt"},
       "--json out.json and --csv out.json name the same file"},
      {{"--html", "new.html", "--svg", "./new.html", "trace.swf", "schedule.txt"},
       "--html new.html and --svg ./new.html name the same file"},
  };
  const auto before = snapshot(work_);
  for (const Case& c : cases) {
    const RunResult result = run(c.args);
    EXPECT_EQ(result.status, 2) << c.err;
    EXPECT_EQ(result.out, "") << c.err;
    EXPECT_EQ(result.err, "tessivo-report: " + c.err + " (see --help)\n");
    EXPECT_EQ(snapshot(work_), before) << c.err;
  }
}

// A path that cannot be written is told before the work, and no file is
// left behind, not even the temporary file of an output opened before it.
TEST_F(ReportOutputs, UnwritableOutputLeavesNothingBehind) {
  write("a-file", "not a folder\n");
  fs::create_directory(work_ / "a_directory");
  struct Case {
    std::vector<std::string> outputs;
    std::string err;
  };
  const Case cases[] = {
      {{"--json", "no_folder/out.json"}, "cannot write no_folder/out.json: No such file or directory"},
      {{"--json", "a-file/out.json"}, "cannot write a-file/out.json: Not a directory"},
      {{"--csv", "a_directory"}, "cannot write a_directory: Is a directory"},
      {{"--json", "new.json", "--svg", "no_folder/chart.svg"},
       "cannot write no_folder/chart.svg: No such file or directory"},
  };
  const auto before = snapshot(work_);
  for (const Case& c : cases) {
    std::vector<std::string> args = c.outputs;
    args.insert(args.end(), {"trace.swf", "schedule.txt"});
    const RunResult result = run(args);
    EXPECT_EQ(result.status, 2) << c.err;
    EXPECT_EQ(result.out, "") << c.err;
    EXPECT_EQ(result.err, "tessivo-report: " + c.err + "\n");
    EXPECT_EQ(snapshot(work_), before) << c.err;
  }
}

// A write that fails once the work is done: every target stays as it was,
// also one whose own file was complete, and no temporary file remains.
TEST_F(ReportOutputs, FailedRunLeavesTargetsAsTheyWere) {
  write("out.json", "old report\n");
  write("page.html", "old page\n");
  // Past 4 KiB a write fails with EFBIG (the signal it would send ignored):
  // the JSON fits, the page does not.
  const auto small_files = [] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  struct Case {
    std::vector<std::string> outputs;
    std::function<void()> setup;
    std::string err;
  };
  const Case cases[] = {
      {{"--json", "out.json", "--csv", "/dev/full"}, {},
       "cannot write /dev/full: No space left on device"},
      {{"--csv", "/dev/full", "--html", "page.html"}, {},
       "cannot write /dev/full: No space left on device"},
      {{"--json", "out.json", "--html", "page.html"}, small_files,
       "cannot write page.html: File too large"},
  };
  const auto before = snapshot(work_);
  for (const Case& c : cases) {
    std::vector<std::string> args = c.outputs;
    args.insert(args.end(), {"trace.swf", "schedule.txt"});
    const RunResult result = run(args, c.setup);
    EXPECT_EQ(result.status, 1) << c.err;
    EXPECT_EQ(result.err, "tessivo-report: " + c.err + "\n");
    EXPECT_EQ(snapshot(work_), before) << c.err;
  }
}

// A run that succeeds replaces each target whole: a new file gets 0666 less
// the umask (not the temporary file's 0600), a replaced file keeps its mode,
// and a symbolic link keeps pointing at the file it names.
TEST_F(ReportOutputs, SuccessReplacesTargetsWithOrdinaryModes) {
  fs::create_directory(work_ / "pages");
  write("pages/page.html", "old page\n");
  fs::permissions(work_ / "pages/page.html", fs::perms(0604));
  fs::create_symlink("pages/page.html", work_ / "page-link.html");
  write("out.json", "old report\n");
  fs::permissions(work_ / "out.json", fs::perms(0640));
  struct Case {
    mode_t umask;
    fs::perms new_file;
  };
  for (const Case c : {Case{022, fs::perms(0644)}, Case{077, fs::perms(0600)}}) {
    fs::remove(work_ / "jobs.csv");
    const RunResult result = run(
        {"--json", "out.json", "--csv", "jobs.csv", "--html", "page-link.html", "trace.swf",
         "schedule.txt"},
        [&] { umask(c.umask); });
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(read_file(work_ / "out.json").starts_with("{\n  \"verdict\": \"passed\","));
    EXPECT_TRUE(read_file(work_ / "jobs.csv").starts_with("job_id,workload_name,"));
    EXPECT_NE(read_file(work_ / "pages/page.html").find("</html>"), std::string::npos);
    EXPECT_EQ(fs::status(work_ / "out.json").permissions(), fs::perms(0640));
    EXPECT_EQ(fs::status(work_ / "jobs.csv").permissions(), c.new_file) << c.umask;
    EXPECT_EQ(fs::status(work_ / "pages/page.html").permissions(), fs::perms(0604));
    EXPECT_TRUE(fs::is_symlink(work_ / "page-link.html"));
    EXPECT_EQ(temporaries(work_), std::vector<std::string>{});
  }
  // Devices are written in place, and one may take two outputs.
  const RunResult to_null =
      run({"--json", "/dev/null", "--csv", "/dev/null", "trace.swf", "schedule.txt"});
  EXPECT_EQ(to_null.status, 0) << to_null.err;
}

// SIGINT, SIGTERM or SIGHUP while the run waits on its schedule (a FIFO that
// the test holds open and never writes): the run ends by that signal, its
// temporary files are removed, and the targets are as they were.
TEST_F(ReportOutputs, SignalRemovesTemporaryFiles) {
  write("out.json", "old report\n");
  ASSERT_EQ(mkfifo((work_ / "schedule.fifo").c_str(), 0600), 0);
  const std::string fifo = (work_ / "schedule.fifo").string();
  const auto before = snapshot(work_);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    const pid_t pid = start({"--json", "out.json", "--csv", "jobs.csv", "trace.swf",
                             "schedule.fifo"});
    // The run opens the FIFO only once its outputs are open, so opening the
    // other end returns once the temporary files exist. Should the run end
    // before that, the watcher opens the reading end, so the test does not
    // wait forever.
    int watcher_fd = -1;
    std::thread watcher([&] {
      siginfo_t info{};
      waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
      watcher_fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    });
    const int writer = open(fifo.c_str(), O_WRONLY);
    siginfo_t info{};
    waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    const bool running = info.si_pid == 0;
    EXPECT_TRUE(running) << "the run ended before reading its schedule";
    if (running) {
      EXPECT_EQ(temporaries(work_).size(), 2u);
      kill(pid, signal_number);
    }
    watcher.join();
    const RunResult result = wait_for(pid);
    close(writer);
    if (watcher_fd >= 0) close(watcher_fd);
    EXPECT_EQ(result.status, 128 + signal_number) << strsignal(signal_number) << result.err;
    EXPECT_EQ(snapshot(work_), before) << strsignal(signal_number);
  }
}

}  // namespace
