#pragma once
// What a test says when a tool it needs is not installed: it fails, naming
// the Debian package, rather than skipping, so that a run of the whole suite
// never passes with a part of it left out.

#include <string>
#include <string_view>

namespace tessivo::testing_support {

// "WHAT is not installed: the Debian package PACKAGE has it (bash
// .ci/install.sh installs every package the tests need)".
inline std::string missing_package(std::string_view what, std::string_view package) {
  return std::string(what) + " is not installed: the Debian package " + std::string(package) +
         " has it (bash .ci/install.sh installs every package the tests need)";
}

}  // namespace tessivo::testing_support
