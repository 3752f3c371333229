#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>

#include "checker_run.h"
#include "io/report.h"

namespace {

// TESSIVO_OCCUPANCY=list-walk checks with the plain list walk instead of the
// tree: the same report, far slower; only the benchmarks use it.
tessivo::OccupancyKind occupancy_from_environment() {
  const char* choice = std::getenv("TESSIVO_OCCUPANCY");
  return choice != nullptr && std::strcmp(choice, "list-walk") == 0
             ? tessivo::OccupancyKind::kListWalk
             : tessivo::OccupancyKind::kTree;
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
      status = tessivo::run_checker(
          std::span<const char* const>(argv, static_cast<std::size_t>(argc)), out,
          {occupancy_from_environment(), &progress});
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
