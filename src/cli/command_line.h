#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessivo {

// The exit statuses of every program: 0 for success, 1 for a failure (a
// schedule that fails, a file that cannot be read, an output that cannot be
// written once the work began), 2 for a usage error, which includes an output
// that names an input or cannot be created, since nothing was done.
inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;
inline constexpr int kUsageError = 2;

// Writes "PROGRAM: MESSAGE (see --help)" to standard error; returns kUsageError.
int usage_error(const char* program, const std::string& message);
// Writes "PROGRAM: MESSAGE" to standard error; returns `status`.
int command_error(const char* program, const std::string& message, int status = kFailure);

// One option of a command line, as "--name value", "--name=value" or, for
// an option of one dash, "-n value".
struct CommandOption {
  std::string_view name;   // as written, without "=value"
  std::string_view value;  // empty for an option that takes none
};

// Reads the option args[k], moving k past its value when the value is the
// next argument; `takes_value(name)` tells whether an option takes one.
// Only an option of two dashes may join its value with '='. Returns nothing
// with `error` set for a value given to an option that takes none, or a
// value missing or empty.
template <class TakesValue>
std::optional<CommandOption> read_option(std::span<const char* const> args, std::size_t& k,
                                         TakesValue takes_value, std::string& error) {
  const std::string_view arg = args[k];
  const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
  CommandOption option{arg.substr(0, equals), {}};
  if (!takes_value(option.name)) {
    if (equals == std::string_view::npos) return option;
    error = std::string(option.name) + " takes no value";
    return std::nullopt;
  }
  if (equals != std::string_view::npos) {
    option.value = arg.substr(equals + 1);
  } else if (k + 1 < args.size()) {
    option.value = args[++k];
  }
  if (option.value.empty()) {
    error = std::string(option.name) + " needs a value";
    return std::nullopt;
  }
  return option;
}

// Answers --help (the usage text) or --version ("<program> <version>") on
// standard output when one of them was asked, with the status to exit with.
std::optional<int> answer_help_or_version(bool help, bool version, const char* usage,
                                          const char* program);

}  // namespace tessivo
