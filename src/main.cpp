#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>

#include "checker_run.h"
#include "io/report.h"

int main(int argc, char** argv) {
  // A reader that closes the pipe early makes the report unwritable, which is
  // handled below like any other write failure, not by a signal.
  ::signal(SIGPIPE, SIG_IGN);
  tessivo::Report out(STDOUT_FILENO);
  try {
    int status = 1;
    try {
      status = tessivo::run_checker(
          std::span<const char* const>(argv, static_cast<std::size_t>(argc)), out);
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
