#pragma once

#include <string>
#include <string_view>

namespace tessivo {

// Which fields of a CSV table are quoted. Every field holding a comma, a
// quote or a line end is; the jobs table quotes fields holding a space too,
// since its allocated processors ("0-3 5") would otherwise be cut by readers
// that split on white space.
enum class CsvQuoting { kSeparators, kSeparatorsAndSpace };

// `field` as a CSV field: as it is, or quoted with its quotes doubled when
// `quoting` says so.
std::string csv_field(std::string_view field, CsvQuoting quoting);

}  // namespace tessivo
