// gzip input, inflated through ISA-L and through zlib: both must read the
// same content, and break off alike. The first byte chooses the input: even,
// the rest of the bytes are the file as they are (a gzip stream to mutate);
// odd, the rest is content that is compressed here into gzip members, cut
// where the second byte says (so that every stream is valid, and members
// end anywhere), then one byte of it flipped where the third byte says, when
// it is not 0.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "io/line_reader.h"

namespace {

std::string gzip_member(std::string_view text) {
  z_stream stream{};
  deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, text.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// The content read, and whether reading broke off.
std::pair<std::string, bool> inflated(std::string_view bytes, bool through_zlib) {
  if (through_zlib) {
    setenv("TESSIVO_GZIP", "zlib", 1);
  } else {
    unsetenv("TESSIVO_GZIP");
  }
  tessivo::LineReader reader;
  reader.open_text(bytes);
  std::string content;
  bool broken = false;
  try {
    std::string_view line;
    while (reader.next(line)) content.append(line) += '\n';
  } catch (const tessivo::ReadError& error) {
    if (error.kind != tessivo::ReadError::Kind::kCorrupt) __builtin_trap();
    broken = true;
  }
  return {content, broken};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
  std::string bytes;
  if (data[0] % 2 == 0) {
    bytes = std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (bytes.size() < 2 || bytes[0] != '\x1f' || bytes[1] != '\x8b') bytes.insert(0, "\x1f\x8b");
  } else {
    const std::size_t cut = rest.empty() ? 0 : data[1] % (rest.size() + 1);
    bytes = gzip_member(rest.substr(0, cut)) + gzip_member(rest.substr(cut));
    if (data[2] != 0) bytes[data[2] % bytes.size()] ^= static_cast<char>(data[2]);
  }
  const std::pair<std::string, bool> isal = inflated(bytes, false);
  const std::pair<std::string, bool> zlib = inflated(bytes, true);
  // Both break off, or neither does and both read the same content.
  if (isal.second != zlib.second) __builtin_trap();
  if (!isal.second && isal.first != zlib.first) __builtin_trap();
  return 0;
}
