#pragma once

#include <cstdint>

#include "io/report.h"

namespace tessivo {

// The message for a number of the task file that lies outside the 32-bit range.
inline void report_out_of_range(Report& out, std::int64_t line, int field) {
  out << "line " << line << " of the task file: field " << field << " is out of range\n";
}

}  // namespace tessivo
