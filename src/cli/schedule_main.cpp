#include <signal.h>

#include <cstddef>
#include <span>

#include "io/temporary_files.h"
#include "cli/schedule_command.h"

int main(int argc, char** argv) {
  // A reader that closes the pipe early makes the output unwritable, which is
  // handled like any other write failure, not by a signal.
  ::signal(SIGPIPE, SIG_IGN);
  // An interrupted run leaves no temporary output file behind.
  tessivo::remove_temporaries_on_signals();
  return tessivo::schedule_command(
      std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
}
