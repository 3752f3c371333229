// Compressed input: the input is read as a file would be, so that bytes
// behind a gzip or zstd magic number go through the decoders. Every line that
// comes out must lie within the reader's buffer, and a broken stream must end
// in ReadError, never in a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/line_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tessivo::LineReader reader;
  reader.open_text(std::string_view(reinterpret_cast<const char*>(data), size));
  std::size_t total = 0;
  try {
    std::string_view line;
    while (reader.next(line)) {
      // Touch the line's bytes, so that the sanitizers see a line that points
      // outside the buffer.
      for (const char c : line) total += static_cast<unsigned char>(c);
    }
  } catch (const tessivo::ReadError& error) {
    if (error.kind != tessivo::ReadError::Kind::kCorrupt) __builtin_trap();
  }
  return total == SIZE_MAX ? 1 : 0;
}
