// The parts of a comparison of several schedules: their labels, how many
// are checked at once, and the table of their metrics in every form.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/check_memory.h"
#include "compare/schedule_labels.h"
#include "text_output/table_forms.h"

namespace tessivo {
namespace {

TEST(ScheduleLabels, FileNamesThenAsMuchPathAsTellsThemApart) {
  struct Case {
    std::vector<std::string> paths;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {{"runs/fcfs.txt", "/abs/easy.schedule.gz", "new.zst", "-"},
       {"fcfs.txt", "easy.schedule", "new", "standard input"}},
      {{"a/x/s.txt", "b/x/s.txt", "c/s.txt"}, {"a/x/s.txt", "b/x/s.txt", "c/s.txt"}},
      {{"x/s.txt", "s.txt.gz"}, {"x/s.txt", "s.txt"}},
      {{"s.txt", "s.txt", "./s.txt", "t.txt"}, {"s.txt", "s.txt (2)", "s.txt (3)", "t.txt"}},
      {{"dir/", ".gz"}, {"dir", ".gz"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(schedule_labels(c.paths), c.labels) << c.paths.front();
  }
}

TEST(ConcurrentChecks, OnePerCoreAsFarAsMemoryHolds) {
  struct Case {
    std::vector<std::uint64_t> estimates;
    std::size_t cores;
    std::uint64_t available;
    std::size_t together;
  };
  const Case cases[] = {
      {{10, 10, 10}, 2, 100, 2},   // cores bound it
      {{10, 10, 10}, 8, 100, 3},   // the schedules do
      {{60, 10, 50}, 8, 100, 1},   // the two largest do not fit together
      {{40, 10, 50}, 8, 99, 2},
      {{500}, 8, 100, 1},          // one at least, whatever memory says
      {{10, 10}, 0, 100, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(concurrent_checks(c.estimates, c.cores, c.available), c.together)
        << c.estimates.size() << " " << c.cores;
  }
}

// Three schedules: two tie on tasks, mean wait and mean turnaround, and
// on utilization as shown (0.33333 and 0.33334); the third failed, so it
// wins nothing, though its waits are the lowest. Bounded slowdowns of
// 1.0002 and 1.05 show as 1 and 1.05.
std::vector<ComparedSchedule> three_schedules() {
  const auto run = [](std::int32_t ready, std::int32_t duration, std::int32_t start) {
    return ScheduledTask{0, exact_seconds(ready), exact_seconds(duration), 1, exact_seconds(start),
                         exact_seconds(start + duration)};
  };
  std::vector<ComparedSchedule> schedules(3);
  schedules[0].label = "fcfs";
  schedules[0].metrics = compute_metrics(std::vector{run(0, 10, 0), run(0, 30000, 10)}, 3, 10);
  schedules[1].label = "easy_bf";
  schedules[1].metrics = compute_metrics(std::vector{run(0, 10, 1), run(0, 30000, 9)}, 3, 10);
  schedules[2].label = "a|b";
  schedules[2].audit.verdict = Verdict::kViolation;
  schedules[2].metrics = compute_metrics(std::vector{run(0, 10, 0)}, 3, 10);
  return schedules;
}

TEST(ComparisonTable, EveryFormWithATieAndAFailedSchedule) {
  const ComparisonTable table = comparison_table(three_schedules());
  EXPECT_EQ(write_table(table, TableForm::kText),
            "schedule  tasks   makespan   utilization   mean wait   p90 wait   max wait   "
            "mean bounded slowdown   p90 bounded slowdown   max bounded slowdown   mean turnaround\n"
            "fcfs         2*    30010       0.3333*         5*       10        10  "
            "                    1*                    1*                    1*           15010*\n"
            "easy_bf      2*    30009*      0.3333*         5*        9*        9*  "
            "                1.05                   1.1                   1.1            15010*\n"
            "a|b          1        10       0.3333          0         0         0  "
            "                    1                     1                     1               10\n"
            "* the best of its column\n");
  EXPECT_EQ(write_table(table, TableForm::kMarkdown),
            "| schedule | tasks | makespan | utilization | mean wait | p90 wait | max wait | "
            "mean bounded slowdown | p90 bounded slowdown | max bounded slowdown | mean turnaround |\n"
            "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n"
            "| fcfs | **2** | 30010 | **0.3333** | **5** | 10 | 10 | **1** | **1** | **1** | **15010** |\n"
            "| easy\\_bf | **2** | **30009** | **0.3333** | **5** | **9** | **9** | 1.05 | 1.1 | 1.1 | "
            "**15010** |\n"
            "| a\\|b | 1 | 10 | 0.3333 | 0 | 0 | 0 | 1 | 1 | 1 | 10 |\n");
  // LaTeX: a column per schedule, a row per metric, thousands grouped.
  EXPECT_EQ(write_table(table, TableForm::kLatex),
            "\\noindent\n"
            "\\begin{tabular*}{\\linewidth}{@{\\extracolsep{\\fill}}lrrr@{}}\n"
            "\\toprule\n"
            " & fcfs & easy\\_bf & a\\textbar{}b \\\\\n"
            "\\midrule\n"
            "tasks & \\textbf{2} & \\textbf{2} & 1 \\\\\n"
            "makespan (s) & 30{,}010 & \\textbf{30{,}009} & 10 \\\\\n"
            "utilization & \\textbf{0.3333} & \\textbf{0.3333} & 0.3333 \\\\\n"
            "\\addlinespace\n"
            "\\multicolumn{4}{@{}l}{wait (s)} \\\\\n"
            "\\quad mean & \\textbf{5} & \\textbf{5} & 0 \\\\\n"
            "\\quad p90 & 10 & \\textbf{9} & 0 \\\\\n"
            "\\quad max & 10 & \\textbf{9} & 0 \\\\\n"
            "\\addlinespace\n"
            "\\multicolumn{4}{@{}l}{bounded slowdown} \\\\\n"
            "\\quad mean & \\textbf{1} & 1.05 & 1 \\\\\n"
            "\\quad p90 & \\textbf{1} & 1.1 & 1 \\\\\n"
            "\\quad max & \\textbf{1} & 1.1 & 1 \\\\\n"
            "\\addlinespace\n"
            "\\multicolumn{4}{@{}l}{turnaround (s)} \\\\\n"
            "\\quad mean & \\textbf{15{,}010} & \\textbf{15{,}010} & 10 \\\\\n"
            "\\bottomrule\n"
            "\\end{tabular*}\n");
  // CSV keeps every digit; its last column names where the row is best.
  EXPECT_EQ(write_table(table, TableForm::kCsv),
            "schedule,tasks,makespan,utilization,mean_wait,p90_wait,max_wait,mean_bounded_slowdown,"
            "p90_bounded_slowdown,max_bounded_slowdown,mean_turnaround,best\n"
            "fcfs,2,30010,0.3333333333333333,5,10,10,1.0001666666666666,1.0003333333333333,"
            "1.0003333333333333,15010,tasks utilization mean_wait mean_bounded_slowdown "
            "p90_bounded_slowdown max_bounded_slowdown mean_turnaround\n"
            "easy_bf,2,30009,0.3333444411121108,5,9,9,1.05015,1.1,1.1,15010,"
            "tasks makespan utilization mean_wait p90_wait max_wait mean_turnaround\n"
            "a|b,1,10,0.3333333333333333,0,0,0,1,1,1,10,\n");
}

// More than four schedules go into blocks of columns one under the other,
// as even as can be. Labels of at most 40 characters over a block's columns
// (13 for three) head their columns; one label longer puts every label
// below the table, each column headed by its place.
TEST(ComparisonTable, LatexBlocksAndLongLabels) {
  // The lines that show the layout: the columns, the headers, a row of
  // values per block, the labels below.
  const auto layout = [](std::vector<std::string> labels) {
    std::vector<ComparedSchedule> schedules(labels.size(), three_schedules().front());
    for (std::size_t k = 0; k < labels.size(); ++k) schedules[k].label = labels[k];
    const std::string latex = write_table(comparison_table(schedules), TableForm::kLatex);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < latex.size();) {
      const std::size_t end = latex.find('\n', at);
      const std::string line = latex.substr(at, end - at);
      for (const char* start : {" & ", "tasks &", "\\multicolumn{4}{@{}l}{\\small", "\\begin"}) {
        if (line.starts_with(start)) lines.push_back(line);
      }
      at = end + 1;
    }
    return lines;
  };
  EXPECT_EQ(layout({"fcfs", "easy", "thirteen-char", "four", "five"}),
            (std::vector<std::string>{
                "\\begin{tabular*}{\\linewidth}{@{\\extracolsep{\\fill}}lrrr@{}}",
                " & fcfs & easy & thirteen-char \\\\",
                "tasks & \\textbf{2} & \\textbf{2} & \\textbf{2} \\\\",
                " & four & five \\\\",
                "tasks & \\textbf{2} & \\textbf{2} \\\\",
            }));
  EXPECT_EQ(layout({"fcfs", "easy", "fourteen-chars", "four", "long_label.schedule"}),
            (std::vector<std::string>{
                "\\begin{tabular*}{\\linewidth}{@{\\extracolsep{\\fill}}lrrr@{}}",
                " & (1) & (2) & (3) \\\\",
                "tasks & \\textbf{2} & \\textbf{2} & \\textbf{2} \\\\",
                " & (4) & (5) \\\\",
                "tasks & \\textbf{2} & \\textbf{2} \\\\",
                "\\multicolumn{4}{@{}l}{\\small (1) fcfs} \\\\",
                "\\multicolumn{4}{@{}l}{\\small (2) easy} \\\\",
                "\\multicolumn{4}{@{}l}{\\small (3) fourteen-chars} \\\\",
                "\\multicolumn{4}{@{}l}{\\small (4) four} \\\\",
                "\\multicolumn{4}{@{}l}{\\small (5) long\\_label.schedule} \\\\",
            }));
}

}  // namespace
}  // namespace tessivo
