// A schedule's lines in any order are checked as the list walk checks them,
// line after line: the same report to the byte, whichever way the checker
// takes (lines in time order, or read again out of it), from a file, from
// text and through the reading thread; and tessivo-report's audit is the
// same as the one of the trees alone (TESSIVO_ORDER=as-read), with --all
// too. Random schedules of random traces, feasible or with one planted
// fault of each kind, in start order, in id order, reversed and shuffled.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tools/random.h"
#include "audit/audit.h"
#include "schedule/schedule_check.h"
#include "test_support.h"

namespace tessivo {
namespace {

namespace fs = std::filesystem;

struct OrderLine {
  std::int32_t id;
  std::int32_t start;
  std::int32_t finish;
  std::vector<std::int32_t> processors;
};

struct OrderStudy {
  std::string trace;
  std::vector<OrderLine> lines;
};

// A trace of `jobs` jobs on processors 0 to m (MaxProcs m), some taking no
// time, and a feasible schedule of them: each job at its earliest time on
// processors that are free then, taken as runs of consecutive numbers.
OrderStudy order_study(tools::Random& random, std::int32_t jobs, std::int32_t m) {
  OrderStudy study;
  study.trace = "; MaxJobs: " + std::to_string(jobs) + "\n; MaxRecords: " + std::to_string(jobs) +
                "\n; MaxProcs: " + std::to_string(m) + "\n";
  std::vector<std::int32_t> free_at(static_cast<std::size_t>(m) + 1, 0);
  std::int32_t submit = 0;
  for (std::int32_t id = 1; id <= jobs; ++id) {
    submit += static_cast<std::int32_t>(random.below(20));
    const auto run = static_cast<std::int32_t>(random.below(6) == 0 ? 0 : 1 + random.below(90));
    const auto width = static_cast<std::int32_t>(1 + random.below(std::min<std::uint64_t>(12, m + 1)));
    study.trace += std::to_string(id) + " " + std::to_string(submit) + " -1 " + std::to_string(run) + " " +
                   std::to_string(width) + "\n";
    // The `width` processors free earliest, from a random one on, in turn.
    std::vector<std::int32_t> order(free_at.size());
    std::iota(order.begin(), order.end(), 0);
    std::rotate(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(random.below(order.size())), order.end());
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) { return free_at[a] < free_at[b]; });
    order.resize(static_cast<std::size_t>(width));
    std::int32_t start = submit + static_cast<std::int32_t>(random.below(5));
    for (const std::int32_t p : order) start = std::max(start, free_at[p]);
    if (random.below(2) == 0) std::sort(order.begin(), order.end());
    for (const std::int32_t p : order) free_at[p] = start + run;
    study.lines.push_back({id, start, start + run, order});
  }
  return study;
}

// The schedule's text, its processors with a space or, now and then, a
// comma.
std::string order_text(const std::vector<OrderLine>& lines) {
  std::string text;
  for (const OrderLine& line : lines) {
    text += std::to_string(line.id) + " " + std::to_string(line.start) + " " + std::to_string(line.finish);
    for (std::size_t k = 0; k < line.processors.size(); ++k) {
      text += (k > 0 && line.processors[k] % 7 == 0) ? "," : " ";
      text += std::to_string(line.processors[k]);
    }
    text += '\n';
  }
  return text;
}

// One fault planted in a feasible schedule, by kind.
std::vector<OrderLine> order_planted(std::vector<OrderLine> lines, int fault, tools::Random& random, std::int32_t m) {
  const std::size_t at = lines.size() / 2 + random.below(lines.size() / 2);
  OrderLine& line = lines[at];
  switch (fault) {
    case 0: break;  // none
    case 1: {       // an overlap: a later line moved onto an earlier one's processors and time
      const OrderLine& other = lines[random.below(at)];
      if (other.finish > other.start && line.finish > line.start) {
        const std::int32_t length = line.finish - line.start;
        line.start = other.start + (other.finish - other.start) / 2;
        line.finish = line.start + length;
        line.processors[0] = other.processors[0];
      }
      break;
    }
    case 2:  // a processor named twice
      if (line.processors.size() > 1) {
        line.processors.back() = line.processors.front();
      } else {
        line.processors.push_back(line.processors.front());
      }
      break;
    case 3: line.finish += 1; break;                        // a wrong duration
    case 4: line.start -= 10'000; line.finish -= 10'000; break;  // before its ready time
    case 5: line.processors.back() = m + 1; break;          // a processor that does not exist
    case 6: line.processors.push_back((line.processors.back() + 1) % (m + 1)); break;  // one too many
    case 7: lines.push_back(lines[random.below(lines.size())]); break;  // a task named twice
    case 8: lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at)); break;  // a line missing
    case 10: {  // an overlap that begins where the other begins, or where another ends
      const OrderLine& other = lines[random.below(at)];
      if (other.finish > other.start && line.finish > line.start) {
        const std::int32_t length = line.finish - line.start;
        line.start = random.below(2) == 0 ? other.start : other.finish - 1;
        line.finish = line.start + length;
        line.processors[0] = other.processors[0];
      }
      break;
    }
    case 9: {  // two overlaps, the later in the file first in time
      for (int k = 0; k < 2; ++k) lines = order_planted(std::move(lines), 1, random, m);
      break;
    }
    default: break;
  }
  return lines;
}

// The four orders of the lines.
std::vector<std::vector<OrderLine>> line_orders(const std::vector<OrderLine>& lines, tools::Random& random) {
  std::vector<OrderLine> by_start = lines;
  std::stable_sort(by_start.begin(), by_start.end(), [](const OrderLine& a, const OrderLine& b) { return a.start < b.start; });
  std::vector<OrderLine> by_id = lines;
  std::stable_sort(by_id.begin(), by_id.end(), [](const OrderLine& a, const OrderLine& b) { return a.id < b.id; });
  std::vector<OrderLine> reversed(by_start.rbegin(), by_start.rend());
  std::vector<OrderLine> shuffled = lines;
  for (std::size_t k = shuffled.size(); k > 1; --k) std::swap(shuffled[k - 1], shuffled[random.below(k)]);
  return {by_start, by_id, reversed, shuffled};
}

class LineOrder : public testing::Test {
 protected:
  void SetUp() override {
    path_ = fs::temp_directory_path() / ("tessivo_order_" + std::to_string(getpid()));
  }
  void TearDown() override { fs::remove(path_); }

  // tessivo's report of `schedule`, through a file or as text.
  template <class Occupancy>
  std::string report(const std::string& schedule, const TaskFile& tasks, bool from_file, ThreadOptions threads) {
    LineReader reader;
    if (from_file) {
      std::ofstream(path_, std::ios::binary) << schedule;
      EXPECT_TRUE(reader.open(path_.string()));
    } else {
      reader.open_text(schedule);
    }
    Report out;
    CheckOptions options;
    options.threading = threads;
    const bool passed = check_schedule<Occupancy>(reader, tasks, out, options);
    out.flush();
    return out.text() + (passed ? "=> passed" : "=> failed");
  }

  // The audit of `schedule` as a list of its outcome.
  std::vector<std::string> audited(const std::string& schedule, const TaskFile& tasks, bool all, bool read_again) {
    std::ofstream(path_, std::ios::binary) << schedule;
    LineReader reader;
    EXPECT_TRUE(reader.open(path_.string()));
    AuditOptions options;
    options.all = all;
    options.threading.read_again = read_again;
    const Audit audit = audit_schedule(tasks, reader, options);
    std::vector<std::string> outcome = testing_support::listed(audit);
    // What the chart draws of an overlap: where the task met runs, and when.
    for (const LineViolation& v : audit.violations) {
      std::string met = "met ";
      met += std::to_string(v.conflict_start);
      met += '-';
      met += std::to_string(v.conflict_finish);
      for (const ProcessorRange& range : v.conflict_ranges) {
        met += ' ';
        met += std::to_string(range.first);
        met += '-';
        met += std::to_string(range.last);
      }
      outcome.push_back(met);
    }
    outcome.push_back(verdict_name(audit.verdict) + std::string(" ") + std::to_string(audit.scheduled.size()));
    for (const std::int32_t id : audit.missing_tasks) outcome.push_back("missing " + std::to_string(id));
    return outcome;
  }

  fs::path path_;
};

TEST_F(LineOrder, EveryOrderIsCheckedAsTheListWalkChecksIt) {
  tools::Random random(2027);
  ThreadOptions reading_thread;
  reading_thread.threshold = 0;
  reading_thread.block = 64;  // many small blocks, to cross their ends
  for (int round = 0; round < 66; ++round) {
    const auto m = static_cast<std::int32_t>(3 + random.below(40));
    const OrderStudy study = order_study(random, static_cast<std::int32_t>(20 + random.below(60)), m);
    const TaskFile tasks = testing_support::read_trace(study.trace);
    const int fault = round % 11;
    for (const std::vector<OrderLine>& lines : line_orders(order_planted(study.lines, fault, random, m), random)) {
      const std::string schedule = order_text(lines);
      const std::string walk = report<ListOccupancy>(schedule, tasks, false, {});
      EXPECT_EQ(report<TreeOccupancy>(schedule, tasks, true, {}), walk) << "fault " << fault << "\n" << schedule;
      EXPECT_EQ(report<TreeOccupancy>(schedule, tasks, false, {}), walk) << "fault " << fault;
      EXPECT_EQ(report<TreeOccupancy>(schedule, tasks, true, reading_thread), walk) << "fault " << fault;
      for (const bool all : {false, true}) {
        EXPECT_EQ(audited(schedule, tasks, all, true), audited(schedule, tasks, all, false))
            << "fault " << fault << (all ? ", --all\n" : "\n") << schedule;
      }
      ThreadOptions as_read;  // the trees alone
      as_read.read_again = false;
      EXPECT_EQ(report<TreeOccupancy>(schedule, tasks, true, as_read), walk) << "fault " << fault;
    }
  }
}

TEST_F(LineOrder, TheTaskNamedIsTheListWalks) {
  // On processor 1, tasks 1, 2 and 3 hold [0,10), [20,30) and [40,50),
  // entered out of time order; task 4's interval meets them in every way
  // the list walk tells apart (it touches, begins where one begins or ends,
  // spans two or three). On processor 2, task 7 spans tasks 5 and 6 from
  // where task 5 begins, which touches task 8's interval before it.
  const std::pair<std::int32_t, std::int32_t> intervals[] = {
      {5, 8}, {5, 25}, {5, 45}, {0, 25}, {0, 5}, {15, 45}, {20, 45}, {25, 45}, {-5, 45},
      {-5, 1}, {-5, 0}, {10, 20}, {30, 40}, {50, 60}, {45, 46}, {10, 25}, {30, 45}};
  for (const auto& [start, finish] : intervals) {
    // Task 4 takes finish - start.
    const TaskFile tasks = testing_support::read_trace(
        "; MaxJobs: 8\n; MaxRecords: 8\n; MaxProcs: 4\n1 0 -1 10 1\n2 0 -1 10 1\n3 0 -1 10 1\n4 -10 -1 " +
        std::to_string(finish - start) + " 1\n5 0 -1 10 1\n6 0 -1 10 1\n7 0 -1 15 1\n8 0 -1 5 1\n");
    const std::string schedule = "3 40 50 1\n1 0 10 1\n2 20 30 1\n6 20 30 2\n5 10 20 2\n8 5 10 2\n4 " +
                                 std::to_string(start) + " " + std::to_string(finish) + " 1\n7 10 25 2\n";
    EXPECT_EQ(report<TreeOccupancy>(schedule, tasks, true, {}), report<ListOccupancy>(schedule, tasks, false, {}))
        << schedule;
    EXPECT_EQ(audited(schedule, tasks, true, true), audited(schedule, tasks, true, false)) << schedule;
  }
}

TEST_F(LineOrder, TheFailingLineIsCheckedOnceAgainstWhatDecidesIt) {
  // Line 2 leaves time order; line 4 overlaps line 3 on processor 2, and
  // begins before an interval that decides it, so that it would leave time
  // order again were it probed.
  const TaskFile tasks = testing_support::read_trace(
      "; MaxJobs: 4\n; MaxRecords: 4\n; MaxProcs: 2\n1 6 -1 5 1\n2 8 -1 3 2\n3 9 -1 4 2\n4 9 -1 9 3\n");
  const std::string schedule = "1 6 11 2\n4 16 25 0 1 2\n3 12 16 1 2\n2 11 14 2 1\n";
  EXPECT_EQ(report<TreeOccupancy>(schedule, tasks, true, {}), report<ListOccupancy>(schedule, tasks, false, {}));
  for (const bool all : {false, true}) {
    EXPECT_EQ(audited(schedule, tasks, all, true), audited(schedule, tasks, all, false));
  }
}

}  // namespace
}  // namespace tessivo
