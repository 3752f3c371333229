#include "cli/command_line.h"

#include <cstdio>

namespace tessivo {

std::optional<int> answer_help_or_version(bool help, bool version, const char* usage,
                                          const char* program) {
  if (help) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (version) {
    std::printf("%s %s\n", program, TESSIVO_VERSION);
    return 0;
  }
  return std::nullopt;
}

}  // namespace tessivo
