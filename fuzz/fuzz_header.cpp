// The header of a task file, in plain text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "task_file/header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Compressed input is the business of the target `compressed`.
  if (tessivo::compression_of(input.substr(0, 4)) != tessivo::Compression::kNone) return 0;
  tessivo::LineReader reader;
  reader.open_text(input);
  tessivo::Report out;
  const auto header = tessivo::read_header(reader, "trace", out);
  out.flush();
  // The line the header leaves unread never begins with a comment marker.
  const std::string_view next = reader.next_or_empty();
  if (header && !next.empty() && next.front() == ';') __builtin_trap();
  if (!header && out.text().empty()) __builtin_trap();  // a failure always says why
  return 0;
}
