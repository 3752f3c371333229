#pragma once

#include <string>
#include <string_view>

#include "io/byte_source.h"
#include "io/report.h"

namespace tessivo {

// How messages and titles name the file `path`: "standard input" for "-",
// else the path.
std::string display_name(std::string_view path);

// Writes the message for a file that cannot be opened, as tessivo prints it.
void report_unreadable(Report& out, std::string_view name);

// Writes the message for a file that was opened but could not be read to
// the end it needs (the same as for a file that cannot be opened, or about
// its compressed data), as tessivo prints it.
void report_read_error(Report& out, const ReadError& error);

// The message alone, without the space and line end that end it in
// tessivo's report.
std::string read_error_text(const ReadError& error);

}  // namespace tessivo
