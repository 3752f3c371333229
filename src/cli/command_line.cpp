/*
 * Writes the short messages that programs share, errors to standard error and answers to standard
 * output, and hands back the exit status.
 */
#include "cli/command_line.h"

#include <cstdio>

namespace tessivo {

int usage_error(const char* program, const std::string& message) {
  std::fprintf(stderr, "%s: %s (see --help)\n", program, message.c_str());
  return kUsageError;
}

int command_error(const char* program, const std::string& message, int status) {
  std::fprintf(stderr, "%s: %s\n", program, message.c_str());
  return status;
}

std::optional<int> answer_help_or_version(bool help, bool version, const char* usage,
                                          const char* program) {
  // Help wins when both are asked for.
  if (help) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (version) {
    std::printf("%s %s\n", program, TESSIVO_VERSION);
    return 0;
  }
  // No status means that the caller goes on with its work.
  return std::nullopt;
}

}  // namespace tessivo
