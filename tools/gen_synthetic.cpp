// tessivo_gen_synthetic: a synthetic SWF trace.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "io/output_file.h"
#include "io/report.h"
#include "random.h"

namespace {

using tessivo::tools::Random;

constexpr const char* kUsage =
    "usage: tessivo_gen_synthetic [options]\n"
    "\n"
    "Writes a synthetic SWF trace: jobs 1..N, submit times not decreasing, sizes\n"
    "and run times heavy-tailed as in real logs (a third of the jobs serial, sizes\n"
    "mostly small and mostly powers of two, a few close to the machine; run times\n"
    "log-uniform, 2% of them zero). The header gives MaxJobs = MaxRecords = N and\n"
    "MaxProcs = MaxNodes = M; field 3 (wait time) is -1, unknown. The same options\n"
    "and seed give the same file. Schedules for it come from tessivo-schedule, as\n"
    "for any trace.\n"
    "\n"
    "  --tasks N          number of jobs (default 10000)\n"
    "  --assignments A    draw jobs until their sizes add up to exactly A processor\n"
    "                     assignments (the last job is cut to fit); the number of\n"
    "                     jobs follows, so this replaces --tasks\n"
    "  --procs M          processors of the machine (default 1024)\n"
    "  --max-size S       largest job size (default M); smaller values give more,\n"
    "                     shorter schedule lines for the same assignments\n"
    "  --max-runtime T    longest run time in seconds (default 172800)\n"
    "  --load L           work offered per unit of machine time, which sets the mean\n"
    "                     gap between submits (default 0.7)\n"
    "  --seed S           seed of all random draws (default 1)\n"
    "  --trace PATH       trace file to write (default synthetic.swf; - is standard\n"
    "                     output)\n";

constexpr std::int64_t kMaxTasks = 2147483646;  // ids and MaxJobs are 32-bit
// Times in a trace stay below this value, so that they fit the 32-bit numbers
// that tessivo reads.
constexpr std::int64_t kTimeLimit = 2147483647;

// A 0 in assignments or max_size means the option was not given: parse_options takes nothing below
// 1 for either, so a user cannot pass that 0.
struct Options {
  std::int64_t tasks = 10000;
  std::int64_t assignments = 0;  // 0: use tasks
  std::int64_t procs = 1024;
  std::int64_t max_size = 0;     // 0: procs
  std::int64_t max_runtime = 172800;
  double load = 0.7;
  std::uint64_t seed = 1;
  std::string trace = "synthetic.swf";
};

// Holds no id: write_trace numbers the jobs by their place in the vector, from 1, so the vector
// has to stay in submit order.
struct Job {
  std::int32_t ready;     // submit time
  std::int32_t duration;  // run time
  std::int32_t width;     // processors
};

// Ends the program with status 1. Being noreturn, it lets callers go on after a failed check as if
// the value were good, without a return of their own.
[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "tessivo_gen_synthetic: %s\n", message.c_str());
  std::exit(1);
}

std::int64_t parse_int(std::string_view option, std::string_view text, std::int64_t low,
                       std::int64_t high) {
  std::int64_t value = 0;
  // from_chars skips no blanks and takes no plus sign, and comparing end with the text's end
  // refuses "12x". A number too large for 64 bits comes back as an error, not as a wrapped value.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    fail(std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
         std::to_string(high) + ", not '" + std::string(text) + "'");
  }
  return value;
}

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    // Apart from help, each option takes a value, so one standing last is refused here and the
    // argv[++i] below stays in bounds. The next argument is the value whatever it looks like,
    // which lets --trace take a lone dash.
    if (!arg.starts_with("--") || i + 1 >= argc) {
      std::fputs(kUsage, stderr);
      fail(arg.starts_with("--") ? std::string(arg) + " needs a value"
                                 : "unexpected argument " + std::string(arg));
    }
    const std::string_view value = argv[++i];
    if (arg == "--tasks") {
      options.tasks = parse_int(arg, value, 1, kMaxTasks);
    } else if (arg == "--assignments") {
      options.assignments = parse_int(arg, value, 1, std::int64_t{1} << 34);
    } else if (arg == "--procs") {
      options.procs = parse_int(arg, value, 1, 10'000'000);
    } else if (arg == "--max-size") {
      options.max_size = parse_int(arg, value, 1, 10'000'000);
    } else if (arg == "--max-runtime") {
      options.max_runtime = parse_int(arg, value, 1, 1'000'000'000);
    } else if (arg == "--load") {
      char* end = nullptr;
      const std::string text(value);
      options.load = std::strtod(text.c_str(), &end);
      // The range test is a negation so that NaN, which fails both comparisons, is refused too. An
      // empty text parses as 0 and is refused as not above 0.
      if (end != text.c_str() + text.size() || !(options.load > 0 && options.load <= 100)) {
        fail("--load takes a number above 0, not '" + text + "'");
      }
    } else if (arg == "--seed") {
      options.seed = static_cast<std::uint64_t>(
          parse_int(arg, value, 0, std::numeric_limits<std::int64_t>::max()));
    } else if (arg == "--trace") {
      options.trace = value;
    } else {
      std::fputs(kUsage, stderr);
      fail("unknown option " + std::string(arg));
    }
  }
  // Settled after the loop, so that --procs and --max-size may come in either order.
  if (options.max_size == 0) options.max_size = options.procs;
  if (options.max_size > options.procs) fail("--max-size is larger than --procs");
  return options;
}

// A job size: serial a third of the time; otherwise 2^x with x drawn mostly
// from the lower half of [0, log2(max_size)] and now and then from the upper
// half, rounded to a power of two three times out of four.
std::int32_t draw_size(Random& random, std::int64_t max_size) {
  if (max_size == 1 || random.uniform() < 0.33) return 1;
  const double top = std::log2(static_cast<double>(max_size));
  // With max_size 1024, top is 10: nine times in ten x lies between 0 and 5, for sizes up to 32,
  // and otherwise between 5 and 10.
  const double x =
      random.uniform() < 0.9 ? random.uniform() * top / 2 : top / 2 + random.uniform() * top / 2;
  std::int64_t size = random.uniform() < 0.75 ? std::int64_t{1} << std::llround(x)
                                              : static_cast<std::int64_t>(std::exp2(x));
  // Rounding x can pass a max_size that is no power of two. With 1000, top is about 9.97; x = 9.7
  // rounds to 10 and gives 1024, which is brought down to 2^9 = 512.
  if (size > max_size) size = std::int64_t{1} << static_cast<int>(std::floor(top));
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(size, 1, max_size));
}

// A run time: zero now and then, otherwise log-uniform on [1, max_runtime].
std::int32_t draw_runtime(Random& random, std::int64_t max_runtime) {
  if (random.uniform() < 0.02) return 0;
  // The + 1 gives the longest run time its share, since the cast below cuts off the fraction: with
  // max_runtime 3, x runs up to 2 and values from 3 to just under 4 become 3. The clamp catches a
  // result that rounding pushes to max_runtime + 1.
  const double x = random.uniform() * std::log2(static_cast<double>(max_runtime) + 1);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      static_cast<std::int64_t>(std::exp2(x)), 1, max_runtime));
}

// Takes the job count from the vector, not from options.tasks, which plays no part under
// --assignments. The header holds nothing that changes between runs, such as the current time, so
// equal options give equal text.
void write_trace(const Options& options, const std::vector<Job>& jobs, tessivo::Report& out) {
  const auto n = static_cast<std::int64_t>(jobs.size());
  out << "; Version: 2.2\n; Computer: tessivo synthetic machine\n"
      << "; Note: made by tessivo_gen_synthetic, seed " << options.seed << "\n; MaxJobs: " << n
      << "\n; MaxRecords: " << n << "\n; MaxNodes: " << options.procs
      << "\n; MaxProcs: " << options.procs << "\n; UnixStartTime: 0\n;\n"
      << ";  job submit wait run procs cpu mem req_procs req_time req_mem status user group"
         " app queue partition preceding think\n";
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const Job& job = jobs[i];
    // Fills all 18 SWF fields: the width goes in both as processors used and as processors
    // requested, the status is 1 (completed), and -1 marks the unknown ones.
    out << static_cast<std::int64_t>(i) + 1 << ' ' << job.ready << " -1 " << job.duration << ' '
        << job.width << " -1 -1 " << job.width << " -1 -1 1 -1 -1 -1 -1 -1 -1 -1\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse_options(argc, argv);
  const auto clock_start = std::chrono::steady_clock::now();
  Random random(options.seed);

  // Sizes first, then run times, then submit times: each law draws from the
  // same stream in a fixed order, so a seed fixes everything.
  std::vector<Job> jobs;
  std::int64_t assignments = 0;
  if (options.assignments > 0) {
    // The last size is cut to what remains: for 10 assignments, draws of 4 and 8 give jobs of 4
    // and 6. Each job adds at least 1, so the loop ends, but with small sizes the job count can
    // reach kMaxTasks first, as --assignments goes up to 2^34.
    while (assignments < options.assignments) {
      if (static_cast<std::int64_t>(jobs.size()) == kMaxTasks) fail("too many jobs");
      const std::int32_t size = static_cast<std::int32_t>(std::min<std::int64_t>(
          draw_size(random, options.max_size), options.assignments - assignments));
      jobs.push_back(Job{0, 0, size});
      assignments += size;
    }
  } else {
    jobs.resize(static_cast<std::size_t>(options.tasks));
    for (Job& job : jobs) {
      job.width = draw_size(random, options.max_size);
      assignments += job.width;
    }
  }
  // Summed as a double because the largest options pass 64 bits: 2^34 assignments of 10^9 seconds
  // each make about 1.7 * 10^19.
  double work = 0;
  for (Job& job : jobs) {
    job.duration = draw_runtime(random, options.max_runtime);
    work += static_cast<double>(job.duration) * job.width;
  }
  const auto procs = static_cast<double>(options.procs);
  // work / procs is how long the machine needs with every processor busy throughout, so no
  // schedule could finish sooner.
  if (work / procs >= static_cast<double>(kTimeLimit)) {
    fail("the jobs' work alone takes the machine past the 32-bit time range; ask for fewer "
         "jobs, more --procs or a shorter --max-runtime");
  }
  // Submissions spread so that the work offered per second is `load`
  // machines' worth.
  const double mean_gap =
      work / (procs * options.load) / static_cast<double>(jobs.size());
  // The first job is submitted at 0. As an example of the gap, a work of 1,000,000
  // processor-seconds on 100 processors at load 0.5 spreads over 20,000 seconds, so 1,000 jobs get
  // a mean gap of 20.
  double submit = 0;
  for (Job& job : jobs) {
    // Checked before the cast, since converting a double outside the 32-bit range is undefined.
    // The gap drawn after the last job is never checked, as no job uses it.
    if (submit >= static_cast<double>(kTimeLimit)) {
      fail("submit times pass the 32-bit time range; ask for fewer jobs, a shorter "
           "--max-runtime or a higher --load");
    }
    job.ready = static_cast<std::int32_t>(submit);
    // Rounded down at each step, so that submit is the very second stored in the job and the next
    // gap counts from there.
    submit = std::floor(submit + random.exponential(mean_gap));
  }

  // Opened only now, so that a refused option or a time out of range ends the program before the
  // output path is touched.
  tessivo::OutputFile out;
  std::string error;
  if (!out.open(options.trace, error)) fail(error);
  try {
    write_trace(options, jobs, out.report());
    out.finish();
    // Comes last: a WriteError from write_trace or finish goes straight to the catch and skips the
    // commit.
    out.commit();
  } catch (const tessivo::WriteError& failure) {
    fail("cannot write " + options.trace + ": " + std::strerror(failure.error_number));
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - clock_start).count();
  // Goes to stderr because the trace itself may be on standard output.
  std::fprintf(stderr,
               "tessivo_gen_synthetic: %zu jobs on %lld processors, %lld processor assignments; "
               "%.2f s\n",
               jobs.size(), static_cast<long long>(options.procs),
               static_cast<long long>(assignments), seconds);
  return 0;
}
