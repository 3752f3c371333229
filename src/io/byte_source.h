#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessivo {

// The file name that stands for standard input, in both programs.
inline constexpr std::string_view kStandardInput = "-";

// Whether `path` names standard input.
inline bool is_standard_input(std::string_view path) { return path == kStandardInput; }

// Thrown when a file that was opened cannot be read any further.
struct ReadError {
  enum class Kind : std::uint8_t {
    kUnreadable,  // the system refused to read it
    kCorrupt,     // its compressed data is corrupt or ends too early
    kNoSupport,   // it is compressed in a format this build cannot read
    kChanged,     // it was to be read again, and changed since it was first read
  };
  std::string path;
  Kind kind = Kind::kUnreadable;
  const char* format = "";  // the compression format, for kNoSupport
};

// How the bytes of an input are stored. Recognised by their first bytes,
// never by the file's name.
enum class Compression : std::uint8_t { kNone, kGzip, kZstd };

// The compression that a stream beginning with `head` uses. Needs the first
// four bytes of the stream, or all of it when it is shorter.
Compression compression_of(std::string_view head);

// `name` without the suffix of a compressed file's name (".gz", ".zst",
// ".zstd"), when it ends with one and is more than that suffix: how reports
// name a workload or a schedule. (A file's compression is recognised by its
// bytes, never by this suffix.)
std::string_view without_compression_suffix(std::string_view name);

// Whether this build reads `compression` (zlib, ISA-L and libzstd are
// optional).
bool can_decode(Compression compression);

// Whether gzip is inflated through zlib where ISA-L would be: the hidden
// switch TESSIVO_GZIP=zlib, for the tests that compare the two and for
// benchmarks. Both give the same content.
bool gzip_through_zlib();

// The content of a file, or of bytes held in memory, decompressed on the way
// when they are a gzip or zstd stream. Decompression streams in blocks, so
// memory does not follow the size of the content. A gzip file of several
// members and a zstd file of several frames read as their contents one after
// another.
class ByteSource {
 public:
  ByteSource();
  ~ByteSource();
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;
  ByteSource(ByteSource&& other) noexcept;
  ByteSource& operator=(ByteSource&& other) noexcept;

  // The size of a regular file (its raw bytes, compressed or not) or of the
  // bytes in memory; nothing for a pipe or a device.
  std::optional<std::uint64_t> size_on_disk() const;

  // The descriptor of the file read, or -1 for bytes in memory or a closed
  // source: its offset tells how many raw bytes were read (the progress bar
  // reads it from a duplicate, so that reading counts nothing).
  int descriptor() const;

  // Opens `path`; "-" is standard input. Returns false when it cannot be
  // opened or is not something that can be read as a file (a directory, for
  // instance).
  bool open(const std::string& path);
  // Reads `bytes`, which must outlive the reading; `name` is for messages.
  // `plain` bytes are content as they are, even when they begin as a
  // compressed stream does (the rest of a plain text, for instance).
  void open_memory(std::string_view bytes, std::string name, bool plain = false);
  void close();

  // Stores up to `capacity` bytes of content at `out` and returns how many, or
  // 0 at the end. The first call needs room for at least 4 bytes, enough to
  // recognise a compressed stream. Throws ReadError.
  std::size_t read(char* out, std::size_t capacity);

  // Decodes a compressed regular file ahead of the reads, on a thread of
  // its own, a few blocks at a time, so that inflating and what the reader
  // makes of the content run at once. Nothing for plain bytes, a pipe or
  // bytes in memory, and where no thread can be started; false then. The
  // content, and where an error breaks it off, stay the same.
  bool read_ahead();

  // Calls `wait` before every read of a pipe, a terminal or a socket, which
  // may block until its writer writes more: so that what was made of the
  // bytes so far can be handed on first. A regular file or bytes in memory
  // never call it.
  void before_waiting(std::function<void()> wait) { wait_ = std::move(wait); }

 private:
  class Decoder;
  class GzipDecoder;
  class IsalGzipDecoder;
  class ZstdDecoder;
  class ReadAhead;

  // Raw bytes of the file (or memory) into `out`; 0 at its end.
  std::size_t read_raw(char* out, std::size_t capacity);
  // Starts the decoder for `compression`, handing it the `count` bytes
  // already read at `head`.
  void start_decoder(Compression compression, const char* head, std::size_t count);

  int fd_ = -1;
  bool may_block_ = false;  // fd_ is not a regular file
  std::function<void()> wait_;
  std::string_view memory_;  // what is left of the bytes of open_memory()
  std::string name_;
  bool started_ = false;  // the first bytes have been looked at
  std::unique_ptr<Decoder> decoder_;
  // Once read_ahead() started: the source itself, moved there, decoded on
  // the thread it holds.
  std::unique_ptr<ReadAhead> ahead_;
};

}  // namespace tessivo
