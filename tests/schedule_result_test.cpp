#include "run/schedule_result.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "four_tasks.h"

namespace tessivo {
namespace {

namespace fs = std::filesystem;

// A jobs.csv of the four tasks: job 1 with a fraction of a second, job 2
// rejected, job 4 with a walltime it did not reach; job 3 takes no time.
const std::string kJobsCsv =
    "job_id,submission_time,requested_number_of_resources,requested_time,final_state,starting_time,"
    "execution_time,finish_time,allocated_resources\n"
    "1,0,2,-1,COMPLETED_SUCCESSFULLY,0.5,10,10.5,1-2\n"
    "2,5,1,-1,REJECTED,-1,0,5,\n"
    "4,100,2,-1,COMPLETED_SUCCESSFULLY,100,50,150,3-4\n";

class ScheduleResultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tessivo_result_test_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    write("trace.swf", kFourTaskTrace);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return (folder_ / name).string();
  }

  // The results of the schedules, named by their texts, checked in one run.
  std::vector<ScheduleResult> results(const std::vector<std::string>& texts, bool all) const {
    RunSettings settings;
    settings.all = all;
    tessivo::Run run(TraceInput((folder_ / "trace.swf").string()), settings);
    for (std::size_t k = 0; k < texts.size(); ++k) {
      const std::string name = std::string(1, 's').append(std::to_string(k));  // s0, s1, ...
      run.add_schedule(schedule_file_source(write(name, texts[k])), name);
    }
    const RunResult result = run.execute();
    std::vector<ScheduleResult> values;
    for (std::size_t k = 0; k < texts.size(); ++k) values.push_back(schedule_result(result, k));
    return values;
  }

  fs::path folder_;
};

// Every kind of result comes back equal: one that passed with its per-task
// measures (a task of no time has a slowdown of NaN), violations of several
// kinds with their chart fields, an incomplete schedule with its missing
// tasks, a jobs.csv with fractional times and a note, an unreadable file.
TEST_F(ScheduleResultTest, ReadsBackWhatItWrote) {
  const std::vector<std::string> texts = {
      kFourTaskSchedule,
      "1 0 10 1 2\n2 5 30 1\n3 7 7 3\n4 100 150 1 9\n",  // wrong duration, then a processor above m
      "1 0 10 1 2\n",
      kJobsCsv,
      "1 0 10 1 x\n",
  };
  for (const bool all : {false, true}) {
    const std::vector<ScheduleResult> values = results(texts, all);
    ASSERT_EQ(values.size(), texts.size());
    EXPECT_EQ(values[0].schedule.audit.verdict, Verdict::kPassed);
    EXPECT_EQ(values[0].tasks.id.size(), 4u);
    EXPECT_EQ(values[1].schedule.audit.violations.size(), all ? 2u : 1u);
    EXPECT_EQ(values[2].schedule.audit.missing_tasks, (std::vector<std::int32_t>{2, 4}));
    EXPECT_EQ(time_precision(values[3].schedule.audit), TimePrecision::kMicroseconds);
    EXPECT_EQ(values[3].tasks.precision, TimePrecision::kMicroseconds);
    EXPECT_FALSE(values[3].schedule.audit.notes.empty());
    for (const ScheduleResult& value : values) {
      SCOPED_TRACE(value.schedule.label);
      const std::string bytes = encode_result(value);
      const ScheduleResult back = decode_result(bytes);
      EXPECT_EQ(back, value);
      EXPECT_EQ(encode_result(back), bytes);
      EXPECT_EQ(result_json(back), result_json(value));
    }
  }
}

// Bytes that encode_result did not write are refused with a message, never
// read as a result: any value cut short, a byte more, another format or
// version, a flag that is not 0 or 1.
TEST_F(ScheduleResultTest, RefusesWhatItDidNotWrite) {
  const ScheduleResult value = results({"1 0 10 1 2\n2 5 30 1\n"}, true).front();
  const std::string bytes = encode_result(value);
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_THROW(decode_result(std::string_view(bytes).substr(0, size)), ResultFormatError) << size;
  }
  EXPECT_THROW(decode_result(bytes + '\0'), ResultFormatError);
  EXPECT_THROW(decode_result("{\"verdict\": \"passed\"}"), ResultFormatError);
  std::string later = bytes;
  later[15] = '3';  // "tessivo result 3"
  try {
    decode_result(later);
    ADD_FAILURE() << "a later version was read";
  } catch (const ResultFormatError& refused) {
    EXPECT_STREQ(refused.what(), "not a tessivo result: a version this tessivo does not read");
  }
  // After the header come the trace's path, the label and the file, each
  // its length in 8 bytes and its bytes; then the verdict, and the flag that
  // says whether a message follows.
  std::string flag = bytes;
  const std::size_t message_flag = 17 + 24 + value.trace.size() + value.schedule.label.size() +
                                   value.schedule.file.size() + 1;
  ASSERT_EQ(flag[message_flag], 1);
  flag[message_flag] = 2;
  EXPECT_THROW(decode_result(flag), ResultFormatError);
}

// The table of several results, made in no run together, is the one their
// run's comparison shows.
TEST_F(ScheduleResultTest, ResultsCombineIntoTheComparisonTable) {
  const std::vector<ScheduleResult> together = results({kFourTaskSchedule, "1 0 10 1 2\n"}, false);
  const ScheduleResult first = decode_result(encode_result(results({kFourTaskSchedule}, false)[0]));
  const ScheduleResult second = decode_result(encode_result(results({"1 0 10 1 2\n"}, false)[0]));
  const std::vector<std::string> labels = {"s0", "s1"};
  const ComparisonTable a = comparison_table(std::vector<ComparedSchedule>{together[0].schedule, together[1].schedule});
  const ScheduleResult* const apart[] = {&first, &second};
  const ComparisonTable b = results_table(apart, labels);
  EXPECT_EQ(a.labels, b.labels);
  EXPECT_EQ(a.values, b.values);
  EXPECT_EQ(a.best, b.best);
}

}  // namespace
}  // namespace tessivo
