// The header of a task file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "task_file/header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tessivo::LineReader reader;
  reader.open_text(std::string_view(reinterpret_cast<const char*>(data), size));
  tessivo::Report out;
  const auto header = tessivo::read_header(reader, "trace", out);
  out.flush();
  // What follows the header never begins with a comment marker.
  if (header && !header->ohneline.empty() && header->ohneline.front() == ';') __builtin_trap();
  if (!header && out.text().empty()) __builtin_trap();  // a failure always says why
  return 0;
}
