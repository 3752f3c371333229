#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "io/line_reader.h"
#include "io/report.h"

namespace tessivo {

// What the header of a task file settles.
struct Header {
  std::int32_t m;  // processor count: the larger of MaxProcs and MaxNodes
  std::int32_t n;  // task count: the smaller of MaxJobs and MaxRecords
  // The first line after the header comments, normally the first record line;
  // empty when the file ended there or that line is empty. It stays valid
  // until `infile_t` is read again.
  std::string_view ohneline;
};

// Reads the header comment lines of the task file until MaxProcs, MaxNodes and
// MaxJobs or MaxRecords are known, writing a warning wherever two keys for one
// count disagree, then passes over the remaining comment lines. MaxNodes may
// be missing: then every comment line is read for keys. On a header that ends
// before MaxProcs and MaxJobs or MaxRecords, or a key value outside the 32-bit
// range, writes the message and returns nothing: the run has failed.
std::optional<Header> read_header(LineReader& infile_t, std::string_view task_file_name,
                                  Report& out);

}  // namespace tessivo
