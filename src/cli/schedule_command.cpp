#include "cli/schedule_command.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>
#include <vector>

#include "baseline/baseline_jobs.h"
#include "cli/command_line.h"
#include "io/output_set.h"
#include "io/report.h"
#include "run/trace_input.h"
#include "task_file/task_file.h"

namespace tessivo {

const char* const kScheduleUsage =
    "usage: tessivo-schedule --policy fcfs|easy [-o FILE] TRACE\n"
    "\n"
    "Reads the SWF trace TRACE as tessivo reads it and writes a feasible\n"
    "schedule of its jobs, in tessivo's format, made by a batch scheduler on\n"
    "processors 0 to m-1: a baseline to compare a schedule against.\n"
    "\n"
    "  --policy fcfs   first come, first served: jobs start in queue order\n"
    "  --policy easy   EASY backfilling: a later job may start first when it\n"
    "                  does not delay the reservation of the queue's head\n"
    "  -o FILE, --output FILE\n"
    "                  write the schedule to FILE (default: standard output)\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "\n"
    "The queue is in order of submit time, then id. Jobs run for their run time;\n"
    "the scheduler plans with the larger of the run time and the requested time.\n"
    "A TRACE of - is standard input. FILE is replaced only once it is written\n"
    "whole, and never names TRACE. Exit status: 0 when the schedule is written,\n"
    "1 when the trace cannot be read or the schedule cannot be written, 2 for a\n"
    "usage error or a FILE that names TRACE or cannot be created.\n"
    "See tessivo-schedule(1).\n";

namespace {

constexpr const char* kProgram = "tessivo-schedule";
// The largest time a schedule line may hold: tessivo reads 32-bit numbers.
constexpr std::int64_t kLatestTime = 2147483647;

// A job whose finish lies past the times tessivo reads.
struct TimeOverflow {
  std::int32_t id;
  std::int64_t finish;
};

}  // namespace

std::optional<ScheduleOptions> parse_schedule_options(std::span<const char* const> args,
                                                      std::string& error) {
  ScheduleOptions options;
  std::vector<std::string> files;
  bool options_ended = false;
  for (std::size_t k = 1; k < args.size(); ++k) {
    const std::string_view arg = args[k];
    if (options_ended || arg == "-" || !arg.starts_with("-")) {
      files.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    const auto takes_value = [](std::string_view name) {
      return name == "--policy" || name == "--output" || name == "-o" || name == "--line-order" ||
             name == "--seed";
    };
    const std::optional<CommandOption> option = read_option(args, k, takes_value, error);
    if (!option) return std::nullopt;
    const std::string_view name = option->name == "-o" ? "--output" : option->name;
    const std::string_view value = option->value;
    if (name == "--help" || name == "-h") {
      options.help = true;
    } else if (name == "--version") {
      options.version = true;
    } else if (name == "--policy") {
      options.policy = parse_queue_policy(value);
      if (!options.policy) {
        error = "--policy is fcfs or easy, not '" + std::string(value) + "'";
        return std::nullopt;
      }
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
      if (failure != std::errc() || end != value.data() + value.size()) {
        error = "--seed needs a whole number, not '" + std::string(value) + "'";
        return std::nullopt;
      }
    } else {
      error = "unknown option " + std::string(arg);
      return std::nullopt;
    }
  }
  if (options.help || options.version) return options;
  if (!options.policy) {
    error = "needs --policy fcfs or --policy easy";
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

// Simulates the policy on the jobs and writes each start as a line of the
// schedule, in start order or, for the tests, in the line order asked for.
void write_schedule(Report& out, const BaselineJobs& jobs, std::int32_t machine_size,
                    const ScheduleOptions& options) {
  HeldSchedule held;
  const bool in_start_order = options.line_order == LineOrder::kStart;
  simulate_baseline(jobs.jobs, machine_size, *options.policy,
                    [&](const BaselineJob& job, std::int64_t start,
                        std::span<const std::int32_t> processors) {
                      const std::int64_t finish = start + job.run_time;
                      if (finish > kLatestTime) throw TimeOverflow{job.id, finish};
                      if (in_start_order) {
                        write_schedule_line(out, job.id, start, finish, processors);
                      } else {
                        held.add(job.id, start, finish, processors);
                      }
                    });
  if (!in_start_order) held.write(out, options.line_order, options.seed);
}

// Tells of the jobs that never start, being wider than the machine.
void report_too_wide(const BaselineJobs& jobs, std::int32_t machine_size) {
  if (jobs.too_wide == 0) return;
  const bool one = jobs.too_wide == 1;
  std::fprintf(stderr,
               "tessivo-schedule: %lld job%s need%s more than the machine's %d processors and "
               "never start%s; the first is job %d: the schedule is incomplete\n",
               static_cast<long long>(jobs.too_wide), one ? "" : "s", one ? "s" : "", machine_size,
               one ? "s" : "", jobs.first_too_wide);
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
  if (const std::optional<OutputProblem> problem = outputs.open()) {
    return problem->kind == OutputProblem::Kind::kClash ? usage_error(kProgram, problem->message)
                                                        : command_error(kProgram, problem->message, kUsageError);
  }

  try {
    // The trace, read with tessivo's own reader, so that the jobs, n and m
    // are the ones it checks against.
    std::shared_ptr<const TaskFile> tasks = load_trace(options->trace, error);
    if (!tasks) return command_error(kProgram, error);
    const std::int32_t machine_size = tasks->m;
    const BaselineJobs jobs = collect_baseline_jobs(*tasks, machine_size);
    tasks.reset();  // the table's memory back before the simulation's

    write_schedule(outputs.report(0), jobs, machine_size, *options);
    outputs.commit();
    report_too_wide(jobs, machine_size);
    return kSuccess;
  } catch (const TimeOverflow& overflow) {
    return command_error(kProgram, "job " + std::to_string(overflow.id) + " would finish at " +
                                       std::to_string(overflow.finish) +
                                       ", past the largest time tessivo reads (2147483647)");
  } catch (const OutputWriteError& failure) {
    if (failure.error_number == EPIPE) return kFailure;
    return command_error(kProgram, "cannot write " + failure.name + ": " + std::strerror(failure.error_number));
  } catch (const WriteError& failure) {
    if (failure.error_number == EPIPE) return kFailure;
    return command_error(kProgram, "cannot write " + outputs.name(0) + ": " + std::strerror(failure.error_number));
  } catch (const std::bad_alloc&) {
    return command_error(kProgram, "out of memory");
  } catch (const std::exception& failure) {
    return command_error(kProgram, failure.what());
  }
}

}  // namespace tessivo
