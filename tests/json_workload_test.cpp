/*
 * Feeds JSON workloads to read_json_workload and checks the TaskFile it returns, or the message it
 * leaves in the error string when it returns nothing. A successful read gives each time twice:
 * exactly, in whole microseconds, and in the task table, in whole seconds. Tests that need the
 * reader skip themselves where reads_json_workloads() is false.
 */
#include "batsim/json_workload.h"

#include <string>

#include <gtest/gtest.h>

namespace tessivo {
namespace {

TEST(JsonWorkload, ReadsJobsAndProfiles) {
  // Mixes the spellings that are accepted: an id as a number or as a string of digits, and numbers
  // with a fraction or an exponent. The unknown key "extra" holds an id of its own, 99, which must
  // not replace the job's id 3.
  const std::string text = R"({
    "description": "made by hand", "nb_res": 8,
    "jobs": [
      {"id": 3, "subtime": 10.25, "res": 4, "walltime": 100, "profile": "a", "extra": {"id": 99}},
      {"id": "7", "subtime": 8e1, "res": 2.0, "walltime": -1, "profile": "b"},
      {"id": 12, "subtime": 0, "res": 1, "profile": "c"}
    ],
    "profiles": {
      "a": {"type": "delay", "delay": 20.2},
      "b": {"type": "DelayProfile", "delay": 1.5E+1},
      "c": {"type": "msg_par_hg", "cpu": 10e6, "com": 1e6}
    }
  })";
  std::string error;
  const std::optional<TaskFile> tasks = read_json_workload(text, error);
  // Where JSON cannot be read, the call must still fail cleanly with no task file, and its error
  // text becomes the reason for the skip.
  if (!reads_json_workloads()) {
    EXPECT_FALSE(tasks);
    GTEST_SKIP() << error;
  }
  ASSERT_TRUE(tasks) << error;
  EXPECT_EQ(tasks->m, 8);
  // n is the highest job id, not the number of jobs, which is 3.
  EXPECT_EQ(tasks->n, 12);
  ASSERT_EQ(tasks->table.size(), 3);
  ASSERT_TRUE(tasks->exact);
  EXPECT_EQ(tasks->exact->resources, 8);
  // Job 12 is the one counted: its profile is not a delay, so it fixes no duration.
  EXPECT_EQ(tasks->exact->unfixed, 1);
  const ExactJob& first = tasks->exact->jobs[0];
  // Exact times count microseconds, so 10.25 s is 10'250'000.
  EXPECT_EQ(first.submit, 10'250'000);
  EXPECT_EQ(first.duration, 20'200'000);
  EXPECT_EQ(first.walltime, 100'000'000);
  EXPECT_EQ(tasks->exact->jobs[1].submit, 80'000'000);
  EXPECT_EQ(tasks->exact->jobs[1].duration, 15'000'000);
  // A walltime of -1 means none was asked for, and is held as kNone rather than as a negative
  // time.
  EXPECT_EQ(tasks->exact->jobs[1].walltime, ExactJob::kNone);
  EXPECT_EQ(tasks->exact->jobs[2].duration, ExactJob::kNone);
  // The table in whole seconds, rounded down; -1 where no duration is fixed.
  EXPECT_EQ(tasks->table.find(7), 1);
  // Table rows keep the order of the jobs array, so row 0 is job 3. Its 10.25 s and 20.2 s become
  // 10 and 20.
  const TaskRecord& record = tasks->table[0];
  EXPECT_EQ(record.id, 3);
  EXPECT_EQ(record.ready, 10);
  EXPECT_EQ(record.duration, 20);
  EXPECT_EQ(record.width, 4);
  EXPECT_EQ(tasks->table.details(0).requested_time, 100);
  EXPECT_EQ(tasks->table[2].duration, -1);
}

// Each case pairs a text with the whole message expected, so a change of wording in the reader
// fails here too. Jobs are named by their index from 0, profiles by their key.
TEST(JsonWorkload, RefusesWhatIsNotAWorkload) {
  if (!reads_json_workloads()) GTEST_SKIP();
  // Closes the outer object as well, so a case that appends it must leave that object open after
  // its jobs array.
  const std::string profiles = R"(, "profiles": {"p": {"type": "delay", "delay": 1}}})";
  // The limit of 10^12 s is itself allowed: in the walltime case jobs[0] has exactly 1e12 and the
  // message names jobs[1]. An id may be a string but res may not, and the ids 1 and "1" count as
  // the same. Profiles are checked even when the jobs array is empty.
  const std::pair<std::string, std::string> cases[] = {
      {"{\"nb_res\": 4,\n \"jobs\": [}", "line 2, column 11 of the workload file: not valid JSON"},
      {"{\"jobs\": []}", "the workload file has no nb_res"},
      {"{\"nb_res\": 0, \"jobs\": []}", "the workload file: nb_res is not a whole number from 1 to 2147483647"},
      {"{\"nb_res\": 2.5, \"jobs\": []}", "the workload file: nb_res is not a whole number from 1 to 2147483647"},
      {"{\"nb_res\": 4}", "the workload file has no jobs"},
      {R"({"nb_res": 4, "jobs": [{"subtime": 0, "res": 1, "profile": "p"}])" + profiles,
       "jobs[0] of the workload file: id is missing"},
      {R"({"nb_res": 4, "jobs": [{"id": "j1", "subtime": 0, "res": 1, "profile": "p"}])" + profiles,
       "jobs[0] of the workload file: id is not a whole number from 0 to 2147483647"},
      {R"({"nb_res": 4, "jobs": [{"id": 1, "subtime": -1, "res": 1, "profile": "p"}])" + profiles,
       "jobs[0] of the workload file: subtime is not a number of seconds from 0 to 10^12"},
      {R"({"nb_res": 4, "jobs": [{"id": 1, "subtime": 1.000001e12, "res": 1, "profile": "p"}])" + profiles,
       "jobs[0] of the workload file: subtime is not a number of seconds from 0 to 10^12"},
      {R"({"nb_res": 4, "jobs": [{"id": 1, "subtime": 0, "res": 1, "walltime": 1e12, "profile": "p"},
                                 {"id": 2, "subtime": 0, "res": 1, "walltime": 1.000001e12, "profile": "p"}])" +
           profiles,
       "jobs[1] of the workload file: walltime is not -1 nor a number of seconds from 0 to 10^12"},
      {R"({"nb_res": 4, "jobs": [], "profiles": {"p": {"type": "delay", "delay": 1.000001e12}}})",
       "profiles.p of the workload file: delay is not a number of seconds from 0 to 10^12"},
      {R"({"nb_res": 4, "jobs": [{"id": 1, "subtime": 0, "res": "2", "profile": "p"}])" + profiles,
       "jobs[0] of the workload file: res is not a whole number from 0 to 2147483647"},
      {R"({"nb_res": 4, "jobs": [{"id": 1, "subtime": 0, "res": 1, "walltime": -2, "profile": "p"}])" +
           profiles,
       "jobs[0] of the workload file: walltime is not -1 nor a number of seconds from 0 to 10^12"},
      {R"({"nb_res": 4, "jobs": [{"id": 1, "subtime": 0, "res": 1, "profile": "q"}])" + profiles,
       "jobs[0] of the workload file: profile q is not among the profiles"},
      {R"({"nb_res": 4, "jobs": [{"id": 1, "subtime": 0, "res": 1, "profile": "p"},
                                 {"id": "1", "subtime": 0, "res": 1, "profile": "p"}])" + profiles,
       "jobs[1] of the workload file: id 1 is that of jobs[0] too"},
      {R"({"nb_res": 4, "jobs": [], "profiles": {"p": {"delay": 1}}})",
       "profiles.p of the workload file: type is missing"},
      {R"({"nb_res": 4, "jobs": [], "profiles": {"p": {"type": "delay"}}})",
       "profiles.p of the workload file: delay is missing"},
  };
  for (const auto& [text, message] : cases) {
    // Declared inside the loop, so that no message from an earlier case can satisfy a later one.
    std::string error;
    EXPECT_FALSE(read_json_workload(text, error)) << text;
    EXPECT_EQ(error, message) << text;
  }
}

// Times far beyond 32 bits are held whole, to 10^12 s: a user's
// "unlimited" walltime, as Batsim workloads hold them, a late submission, a
// long delay. The table's 32-bit seconds hold the largest they can; the task
// file gives the seconds whole.
TEST(JsonWorkload, HoldsTimesBeyond32Bits) {
  if (!reads_json_workloads()) GTEST_SKIP();
  const std::string text = R"({"nb_res": 1, "jobs": [
    {"id": 1, "subtime": 3000000000.5, "res": 1, "walltime": 3240000000, "profile": "p"},
    {"id": 2, "subtime": 1e12, "res": 1, "walltime": 1e12, "profile": "q"},
    {"id": 3, "subtime": 2147483647, "res": 1, "walltime": 2147483646.5, "profile": "r"}],
    "profiles": {"p": {"type": "delay", "delay": 4000000000}, "q": {"type": "delay", "delay": 1e12},
                 "r": {"type": "delay", "delay": 2147483647}}})";
  std::string error;
  const std::optional<TaskFile> tasks = read_json_workload(text, error);
  ASSERT_TRUE(tasks) << error;
  // The longest time allowed, 10^12 s, is 10^18 microseconds, which still fits a signed 64-bit
  // integer.
  EXPECT_EQ(tasks->exact->jobs[0].submit, 3'000'000'000'500'000);
  EXPECT_EQ(tasks->exact->jobs[0].walltime, 3'240'000'000'000'000);
  // The requested time is not cut to 32 bits as ready and duration are in the table.
  EXPECT_EQ(tasks->table.details(0).requested_time, 3'240'000'000);
  // Ready time and duration of each job in seconds. The half second of job 1 is rounded down; job
  // 3 sits exactly on the largest 32-bit value, where the table and the whole seconds agree.
  const std::int64_t seconds[][2] = {{3'000'000'000, 4'000'000'000}, {1'000'000'000'000, 1'000'000'000'000},
                                     {2147483647, 2147483647}};
  for (std::int32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(tasks->ready_seconds(k), seconds[k][0]) << k;
    EXPECT_EQ(tasks->duration_seconds(k), seconds[k][1]) << k;
    // The table stops at 2147483647 instead of wrapping round, so code that needs the real value
    // has to ask ready_seconds or duration_seconds.
    EXPECT_EQ(tasks->table[k].ready, 2147483647) << k;
    EXPECT_EQ(tasks->table[k].duration, 2147483647) << k;
  }
  // 2147483646.5 is rounded down, not up to the 32-bit limit.
  EXPECT_EQ(tasks->table.details(2).requested_time, 2147483646);
}

// Leading blanks are passed over and the first other byte decides, so the start of a document is
// enough. Text that is empty or all blanks is not taken for JSON.
TEST(JsonWorkload, RecognisedByItsFirstByte) {
  EXPECT_TRUE(opens_json_workload("{"));
  EXPECT_TRUE(opens_json_workload("  \t{\"nb_res\": 4,"));
  EXPECT_FALSE(opens_json_workload("; MaxJobs: 4"));
  EXPECT_FALSE(opens_json_workload("   "));
  EXPECT_FALSE(opens_json_workload(""));
}

}  // namespace
}  // namespace tessivo
