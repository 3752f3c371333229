/*
 * Turns the command line of tessivo-schedule into options, then a trace into a schedule file, and
 * reports the outcome as an exit status. Parsing only fills in the options or returns a one-line
 * message, and writes nothing itself. The run then goes in a fixed order: claim the output, load
 * the trace, simulate, commit the output, and only then print remarks about jobs left out.
 * Failures during the work arrive as exceptions and are turned into a message and status 1 in one
 * place, while problems found before it give status 2.
 */
#include "cli/schedule_command.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>
#include <vector>

#include "baseline/baseline_schedule.h"
#include "baseline/line_order.h"
#include "cli/command_line.h"
#include "io/output_set.h"
#include "io/report.h"
#include "run/trace_input.h"
#include "task_file/task_file.h"

namespace tessivo {

// A const at namespace scope is local to its file by default; the extern declaration in the header
// is what lets other files link to this one. The policy, order and task-count names here are
// repeated in the parser's error messages, so change them together.
const char* const kScheduleUsage =
    "usage: tessivo-schedule --policy fcfs|easy|conservative [--order ORDER]\n"
    "                        [--task-count header|records] [-o FILE] TRACE\n"
    "       tessivo-schedule --policy recorded [--task-count header|records]\n"
    "                        [-o FILE] TRACE\n"
    "\n"
    "Reads the SWF trace TRACE as tessivo reads it and writes a feasible\n"
    "schedule of its jobs, in tessivo's format, made by a batch scheduler on\n"
    "processors 0 to m-1: a baseline to compare a schedule against.\n"
    "\n"
    "  --policy fcfs   first come, first served: jobs start in queue order\n"
    "  --policy easy   EASY backfilling: a later job may start first when it\n"
    "                  does not delay the reservation of the queue's first job\n"
    "  --policy conservative\n"
    "                  conservative backfilling: a job may start first when it\n"
    "                  delays the reservation of no job before it in the queue\n"
    "  --order ORDER   the queue's order, by a score of each job (s submit time,\n"
    "                  r estimate, n width, w wait so far): submit (s, the\n"
    "                  default), sjf (r), smallest (n), saf (r*n), wfp3\n"
    "                  (-(w/r)^3*n), unicef (n = 1 first by -w/r, then\n"
    "                  -w/(log2(n)*r)) or f1 (log10(r)*n + 870*log10(s))\n"
    "  --policy recorded\n"
    "                  the schedule the trace records: each job starts at its\n"
    "                  submit time plus its recorded wait; a job without one,\n"
    "                  or that finds too few free processors, is left out\n"
    "  --task-count header|records\n"
    "                  the task count n from the header's MaxJobs and MaxRecords\n"
    "                  (the default, as tessivo), or the largest id of an accepted\n"
    "                  record, for a header without them\n"
    "  -o FILE, --output FILE\n"
    "                  write the schedule to FILE (default: standard output)\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "\n"
    "The queue is in ascending order of the score, then of submit time, then id.\n"
    "Jobs run for their run time; the scheduler plans with the estimate, the\n"
    "larger of the run time and the requested time.\n"
    "A TRACE of - is standard input. FILE is replaced only once it is written\n"
    "whole, and never names TRACE. Exit status: 0 when the schedule is written,\n"
    "1 when the trace cannot be read or the schedule cannot be written, 2 for a\n"
    "usage error or a FILE that names TRACE or cannot be created.\n"
    "See tessivo-schedule(1).\n";

namespace {

constexpr const char* kProgram = "tessivo-schedule";

}  // namespace

// Works in two stages: the loop judges each argument alone, and the checks after it judge the
// combination, so options may come in any order. A repeated option overwrites the earlier one.
std::optional<ScheduleOptions> parse_schedule_options(std::span<const char* const> args,
                                                      std::string& error) {
  ScheduleOptions options;
  std::vector<std::string> files;
  bool options_ended = false;
  // Starts at 1 because args[0] is the command name. The body may also advance k, when an option
  // takes the next argument as its value.
  for (std::size_t k = 1; k < args.size(); ++k) {
    const std::string_view arg = args[k];
    // A lone "-" is an operand, not an option, since it stands for standard input. After "--" even
    // an argument such as "-x" is taken as a file name.
    if (options_ended || arg == "-" || !arg.starts_with("-")) {
      files.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // An option that takes a value must be listed here as well as handled below. One missing from
    // this list is refused by read_option when written "--name=value", with "takes no value",
    // before the chain below sees it.
    const auto takes_value = [](std::string_view name) {
      return name == "--policy" || name == "--order" || name == "--output" || name == "-o" ||
             name == "--line-order" || name == "--seed" || name == "--task-count";
    };
    const std::optional<CommandOption> option = read_option(args, k, takes_value, error);
    if (!option) return std::nullopt;
    // Folds the short form into the long one, so that a single branch handles both. The separate
    // value form is the only one for -o: "-o=x" stays one name and ends as an unknown option.
    const std::string_view name = option->name == "-o" ? "--output" : option->name;
    const std::string_view value = option->value;
    if (name == "--help" || name == "-h") {
      options.help = true;
    } else if (name == "--version") {
      options.version = true;
    } else if (name == "--policy") {
      // Both fields are set on each --policy, so the last one decides: "--policy recorded --policy
      // fcfs" clears recorded again.
      options.recorded = value == kRecordedPolicy;
      options.policy = parse_queue_policy(value);
      if (!options.policy && !options.recorded) {
        error = "--policy is fcfs, easy, conservative or recorded, not '" + std::string(value) + "'";
        return std::nullopt;
      }
    } else if (name == "--order") {
      const std::optional<QueueOrder> order = parse_queue_order(value);
      if (!order) {
        error = "--order is submit, sjf, smallest, saf, wfp3, unicef or f1, not '" +
                std::string(value) + "'";
        return std::nullopt;
      }
      options.order = *order;
      // Kept apart from the order itself, because an explicit "--order submit" equals the default
      // and could not be told from no --order at all.
      options.order_given = true;
    } else if (name == "--task-count") {
      const std::optional<TaskCount> count = parse_task_count(value);
      if (!count) {
        error = "--task-count is header or records, not '" + std::string(value) + "'";
        return std::nullopt;
      }
      options.task_count = *count;
    } else if (name == "--output") {
      options.output = std::string(value);
    } else if (name == "--line-order") {
      const std::optional<LineOrder> order = parse_line_order(value);
      if (!order) {
        error = "--line-order is start, id or random, not '" + std::string(value) + "'";
        return std::nullopt;
      }
      options.line_order = *order;
    } else if (name == "--seed") {
      const auto [end, failure] =
          std::from_chars(value.data(), value.data() + value.size(), options.seed);
      // The end check refuses trailing characters: "12x" parses as 12 but stops before the x. As
      // the seed is unsigned, from_chars also fails on "-1", and on a number too large for 64
      // bits.
      if (failure != std::errc() || end != value.data() + value.size()) {
        error = "--seed needs a whole number, not '" + std::string(value) + "'";
        return std::nullopt;
      }
    } else {
      error = "unknown option " + std::string(arg);
      return std::nullopt;
    }
  }
  // Comes before the checks for a policy and a trace, so that "--help" alone is enough. A
  // malformed option anywhere on the line has already failed by now, even next to --help.
  if (options.help || options.version) return options;
  if (!options.policy && !options.recorded) {
    error = "needs --policy fcfs, easy, conservative or recorded";
    return std::nullopt;
  }
  if (options.recorded && options.order_given) {
    error = "--order orders the queue of fcfs, easy and conservative; --policy recorded has none";
    return std::nullopt;
  }
  if (files.size() != 1) {
    error = files.empty() ? "needs a trace" : "takes one trace, not " + std::to_string(files.size());
    return std::nullopt;
  }
  options.trace = files[0];
  return options;
}

namespace {

// Makes the baseline and writes each start as a line of the schedule, in
// start order or, for the tests, in the line order asked for.
BaselineOutcome write_schedule(Report& out, const BaselineJobs& jobs, std::int32_t machine_size,
                               const ScheduleOptions& options) {
  // Stays empty in start order, where each line goes straight to the output. For the other orders
  // it gathers every start, so memory grows with the schedule.
  HeldSchedule held;
  const bool in_start_order = options.line_order == LineOrder::kStart;
  BaselinePlan plan;
  // For the recorded policy the plan keeps its default state, as there is no queue to order.
  if (!options.recorded) plan = {options.policy, options.order};
  const BaselineOutcome outcome =
      make_baseline(jobs, machine_size, plan,
                    [&](std::int32_t id, std::int64_t start, std::int64_t finish,
                        std::span<const std::int32_t> processors) {
                      if (in_start_order) {
                        write_schedule_line(out, id, start, finish, processors);
                      } else {
                        held.add(id, start, finish, processors);
                      }
                    });
  // Has to follow make_baseline, since a line's place in the other orders is known only once all
  // starts are in.
  if (!in_start_order) held.write(out, options.line_order, options.seed);
  return outcome;
}

}  // namespace

int schedule_command(std::span<const char* const> args) {
  std::string error;
  const std::optional<ScheduleOptions> options = parse_schedule_options(args, error);
  if (!options) return usage_error(kProgram, error);
  if (const std::optional<int> status =
          answer_help_or_version(options->help, options->version, kScheduleUsage, kProgram)) {
    return *status;
  }

  // The output is checked against the trace and opened before the work; its
  // target is replaced only once it is complete.
  OutputSet outputs;
  outputs.add_input("the trace", options->trace);
  outputs.add_output("--output", options->output);
  // Both kinds of problem exit with 2, but only a clash gets the "(see --help)" hint.
  if (const std::optional<OutputProblem> problem = outputs.open()) {
    return problem->kind == OutputProblem::Kind::kClash ? usage_error(kProgram, problem->message)
                                                        : command_error(kProgram, problem->message, kUsageError);
  }

  try {
    // The trace, read with tessivo's own reader, so that the jobs, n and m
    // are the ones it checks against.
    std::shared_ptr<const TaskFile> tasks = load_trace(options->trace, error, options->task_count);
    if (!tasks) return command_error(kProgram, error);
    // Copied out now because the table is released before the simulation needs it.
    const std::int32_t machine_size = tasks->m;
    const BaselineJobs jobs = baseline_jobs_of(*tasks);
    tasks.reset();  // the table's memory back before the simulation's

    const BaselineOutcome outcome = write_schedule(outputs.report(0), jobs, machine_size, *options);
    // Commits before the remarks are printed, so a failed commit gives its error message without
    // them. The remarks go to standard error because standard output may carry the schedule.
    outputs.commit();
    std::fputs(left_out_remarks(outcome, machine_size).c_str(), stderr);
    return kSuccess;
  } catch (const BaselineRefusal& refusal) {
    return command_error(kProgram, refusal.what());
  } catch (const OutputWriteError& failure) {
    // A reader that closed the pipe gets no message, only the failing status.
    if (failure.error_number == EPIPE) return kFailure;
    return command_error(kProgram, "cannot write " + failure.name + ": " + std::strerror(failure.error_number));
  } catch (const WriteError& failure) {
    if (failure.error_number == EPIPE) return kFailure;
    return command_error(kProgram, "cannot write " + outputs.name(0) + ": " + std::strerror(failure.error_number));
  } catch (const std::bad_alloc&) {
    // Must stay ahead of the std::exception handler, which would otherwise catch std::bad_alloc
    // first.
    return command_error(kProgram, "out of memory");
  } catch (const std::exception& failure) {
    return command_error(kProgram, failure.what());
  }
}

}  // namespace tessivo
