#pragma once
// Compresses test fixtures, so that tests can make compressed inputs from
// plain ones.

#include <zlib.h>
#if TESSIVO_HAVE_ZSTD
#include <zstd.h>
#endif

#include <stdexcept>
#include <string>
#include <string_view>

namespace tessivo::testing_support {

// `text` as one gzip member.
inline std::string gzip(std::string_view text) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  std::string out(deflateBound(&stream, static_cast<uLong>(text.size())) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

// Whether this build reads zstd (libzstd was found), and so can test it.
#if TESSIVO_HAVE_ZSTD
inline constexpr bool kHaveZstd = true;

// `text` as one zstd frame with a checksum, as the zstd command writes it.
inline std::string zstd(std::string_view text) {
  std::string out(ZSTD_compressBound(text.size()), '\0');
  ZSTD_CCtx* context = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
  const std::size_t size = ZSTD_compress2(context, out.data(), out.size(), text.data(), text.size());
  ZSTD_freeCCtx(context);
  if (ZSTD_isError(size)) throw std::runtime_error("ZSTD_compress2");
  out.resize(size);
  return out;
}
#else
inline constexpr bool kHaveZstd = false;
inline std::string zstd(std::string_view) { throw std::runtime_error("built without libzstd"); }
#endif

}  // namespace tessivo::testing_support
