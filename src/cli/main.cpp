#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>

#include "cli/checker_command.h"
#include "io/report.h"

namespace {

// Switches that only the benchmarks and the tests use; none changes the
// report. TESSIVO_OCCUPANCY=list-walk checks with the plain list walk instead
// of the tree, far slower; TESSIVO_THREADS is read by
// thread_options_from_environment.
tessivo::RunOptions options_from_environment(tessivo::Progress& progress) {
  tessivo::RunOptions options;
  const char* occupancy = std::getenv("TESSIVO_OCCUPANCY");
  if (occupancy != nullptr && std::strcmp(occupancy, "list-walk") == 0) {
    options.occupancy = tessivo::OccupancyKind::kListWalk;
  }
  options.threading = tessivo::thread_options_from_environment();
  options.progress = &progress;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that closes the pipe early makes the report unwritable, which is
  // handled below like any other write failure, not by a signal.
  ::signal(SIGPIPE, SIG_IGN);
  tessivo::Report out(STDOUT_FILENO);
  try {
    int status = 1;
    try {
      tessivo::Progress progress("tessivo", true);
      status = tessivo::checker_command(
          std::span<const char* const>(argv, static_cast<std::size_t>(argc)), out,
          options_from_environment(progress));
    } catch (const std::bad_alloc&) {
      out.flush();  // the report so far stays complete
      std::fprintf(stderr, "tessivo: out of memory\n");
      return 1;
    }
    out.flush();
    return status;
  } catch (const tessivo::WriteError& error) {
    // A reader that stopped reading (`tessivo ... | head`) needs no message;
    // the report is still incomplete, hence the status.
    if (error.error_number != EPIPE) {
      std::fprintf(stderr, "tessivo: cannot write the report: %s\n", std::strerror(error.error_number));
    }
    return 1;
  }
}
