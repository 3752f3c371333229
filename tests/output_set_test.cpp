/*
 * Takes an OutputSet through its life on real files: inputs and outputs are named, open() reports
 * a problem or readies the outputs, report(i) takes the text of output i, and commit() puts the
 * texts in place. The fixture gives each test the same two files and a link, in a folder that is
 * removed afterwards. Outcomes are judged by listing that folder and reading files back, so a
 * leftover temporary file shows up as well as a wrong target.
 */
#include "io/output_set.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tessivo {
namespace {

namespace fs = std::filesystem;

class OutputSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart; tests within one
    // process reuse the path, so TearDown has to clear it.
    folder_ = fs::temp_directory_path() / ("tessivo_output_set_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    write("trace.swf", "trace\n");
    write("old.json", "old\n");
    // A relative target is resolved from the link's own folder, so the link finds trace.swf
    // whatever the working directory is.
    fs::create_symlink("trace.swf", folder_ / "link.swf");
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    // A missing file reads as "", just like an empty one; entries() tells the two apart.
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename());
    // Directory iteration has no set order, so the names are sorted to compare equal.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

// An output that names an input (directly or through a link) or an earlier
// output, or that cannot be created, is refused before anything is
// written, and leaves nothing behind.
TEST_F(OutputSetTest, RefusesClashesAndOutputsThatCannotBeCreated) {
  const std::vector<std::string> before = entries();
  const struct {
    std::vector<std::pair<std::string, std::string>> outputs;  // option, file
    OutputProblem::Kind kind;
    std::string message;  // with the folder written as %
  } cases[] = {
      {{{"--json", "trace.swf"}}, OutputProblem::Kind::kClash,
       "--json %/trace.swf would overwrite the task file %/trace.swf"},
      {{{"--html", "link.swf"}}, OutputProblem::Kind::kClash,
       "--html %/link.swf would overwrite the task file %/trace.swf"},
      {{{"", "trace.swf"}}, OutputProblem::Kind::kClash,
       "%/trace.swf would overwrite the task file %/trace.swf"},
      {{{"--json", "new.json"}, {"--html", "new.json"}}, OutputProblem::Kind::kClash,
       "--json %/new.json and --html %/new.json name the same file"},
      {{{"--json", "new.json"}, {"--csv", "no/folder.csv"}}, OutputProblem::Kind::kCannotCreate,
       "cannot write %/no/folder.csv: No such file or directory"},
  };
  for (const auto& c : cases) {
    OutputSet outputs;
    outputs.add_input("the task file", path("trace.swf"));
    for (const auto& [option, file] : c.outputs) outputs.add_output(option, path(file));
    const std::optional<OutputProblem> problem = outputs.open();
    std::string message = c.message;
    for (std::size_t at; (at = message.find('%')) != std::string::npos;) {
      message.replace(at, 1, folder_.string());
    }
    // Stops the test here if there is no problem, as the next lines dereference it.
    ASSERT_TRUE(problem) << message;
    EXPECT_EQ(problem->kind, c.kind);
    EXPECT_EQ(problem->message, message);
    // The set is still alive, so it is the failed open() that must have cleaned up, not the
    // destructor. In the last case that covers new.json, which was added before the output that
    // fails.
    EXPECT_EQ(entries(), before) << message;
  }
}

// Standard output clashes with nothing, and standard input is no file.
TEST_F(OutputSetTest, StandardStreamsAreNoFiles) {
  OutputSet outputs;
  outputs.add_input("the schedule file", "-");
  outputs.add_output("--json", "-");
  outputs.add_output("--html", path("page.html"));
  EXPECT_FALSE(outputs.open());
  // Outputs are numbered from 0 in the order added, without counting inputs: --json is 0 although
  // the schedule was added first.
  EXPECT_TRUE(outputs.to_standard_output(0));
  EXPECT_EQ(outputs.name(0), "standard output");
  EXPECT_EQ(outputs.name(1), path("page.html"));
}

// The outputs replace their targets together at commit, and not at all
// when the set goes before it.
TEST_F(OutputSetTest, OutputsReplaceTheirTargetsTogetherOrNotAtAll) {
  {
    OutputSet outputs;
    outputs.add_output("--json", path("old.json"));
    outputs.add_output("--csv", path("new.csv"));
    ASSERT_FALSE(outputs.open());
    outputs.report(0) << "abandoned\n";
    outputs.report(1) << "abandoned\n";
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"link.swf", "old.json", "trace.swf"}));
  EXPECT_EQ(read("old.json"), "old\n");
  // Uses the same two targets again, so anything the abandoned set left in the way would show
  // here.
  OutputSet outputs;
  outputs.add_output("--json", path("old.json"));
  outputs.add_output("--csv", path("new.csv"));
  ASSERT_FALSE(outputs.open());
  outputs.report(0) << "json\n";
  outputs.report(1) << "csv\n";
  outputs.commit();
  EXPECT_EQ(read("old.json"), "json\n");
  EXPECT_EQ(read("new.csv"), "csv\n");
  EXPECT_EQ(entries(), (std::vector<std::string>{"link.swf", "new.csv", "old.json", "trace.swf"}));
}

}  // namespace
}  // namespace tessivo
