/*
 * Turns a trace and a list of schedule files into the inputs of a comparison. compare_files audits
 * one file at a time, with callbacks that feed that file's chart during the audit, then derives
 * metrics from the result. tasks_and_makespan reads those metrics in one pass to fill rows and
 * find the two best values, and in a second to mark them.
 */
#pragma once

#include <string>
#include <vector>

#include "audit/audit.h"
#include "audit/metrics.h"
#include "chart/chart.h"
#include "compare/compared_schedule.h"
#include "text_output/comparison_table.h"

namespace tessivo {

// Schedules of one trace audited as tessivo-report audits each: through
// audit_files, its metrics, and its chart filled as the lines pass.
struct ComparedFixture {
  // Parallel to charts: index i in both belongs to the i-th file given.
  std::vector<ComparedSchedule> schedules;
  std::vector<ChartBuilder> charts;
};

inline ComparedFixture compare_files(const std::string& trace,
                                     const std::vector<std::string>& schedule_files,
                                     bool all = false) {
  ComparedFixture fixture;
  fixture.charts.reserve(schedule_files.size());
  for (const std::string& file : schedule_files) {
    // Both callbacks hold this reference; the vector grows again only in the next iteration, after
    // the audit is done.
    ChartBuilder& chart = fixture.charts.emplace_back(ChartWindow{});
    AuditOptions options;
    options.all = all;
    options.on_task_file = [&](const TaskFile& tasks) { chart.start(tasks); };
    options.on_passed = [&](std::size_t index, const ScheduledTask& task,
                            const std::vector<ProcessorRange>& processors) {
      chart.add(static_cast<std::uint32_t>(index), task, processors);
    };
    Audit audit = audit_files(trace, file, options);
    // Must come before audit is moved into the schedule below, as it reads audit.scheduled.
    Metrics metrics = compute_metrics(audit.scheduled, audit.m.value_or(0), 10);
    const std::size_t slash = file.rfind('/');
    // The label is what follows the last slash, so "runs/a.txt" gives "a.txt"; the full path is
    // kept beside it.
    fixture.schedules.push_back(ComparedSchedule{
        slash == std::string::npos ? file : file.substr(slash + 1), file, std::move(audit),
        std::move(metrics)});
  }
  return fixture;
}

// A table as comparison_table() makes it, by hand: tasks and makespan, the
// most tasks and the shortest makespan marked.
inline ComparisonTable tasks_and_makespan(const std::vector<ComparedSchedule>& schedules) {
  ComparisonTable table;
  table.columns = {"tasks", "makespan"};
  std::optional<double> most;
  std::optional<double> shortest;
  for (const ComparedSchedule& s : schedules) {
    table.labels.push_back(s.label);
    // Without tasks the makespan is not dereferenced, and both cells show "-". With tasks it must
    // be set.
    const bool data = s.metrics.tasks > 0;
    const std::optional<double> tasks =
        data ? std::optional<double>(static_cast<double>(s.metrics.tasks)) : std::nullopt;
    const std::optional<double> makespan =
        data ? std::optional<double>(static_cast<double>(*s.metrics.makespan)) : std::nullopt;
    table.values.push_back({tasks, makespan});
    table.cells.push_back({tasks ? std::to_string(s.metrics.tasks) : "-",
                           makespan ? std::to_string(*s.metrics.makespan) : "-"});
    // The first row with data seeds the maximum through value_or, so task counts 4, none, 1 give
    // 4.
    if (tasks) most = std::max(most.value_or(*tasks), *tasks);
    if (makespan) shortest = std::min(shortest.value_or(*makespan), *makespan);
  }
  for (const auto& row : table.values) {
    // Ties are all marked. The check for a value matters when no schedule has data: two empty
    // optionals compare equal, which would mark every "-" as best.
    table.best.push_back({row[0] && row[0] == most, row[1] && row[1] == shortest});
  }
  return table;
}

}  // namespace tessivo
