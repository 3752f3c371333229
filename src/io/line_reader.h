#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/byte_source.h"

namespace tessivo {

// Reads a file line by line, in large blocks. A line ends at a line feed; a
// carriage return right before the line feed is dropped, so both line-end
// conventions read alike; a last line without a line feed is read too. Lines
// of any length are returned whole. A returned line stays valid until the
// next call to next(). A file compressed with gzip or zstd reads as its
// content.
class LineReader {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 18;

  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens `path` for reading; "-" is standard input. Returns false when it
  // cannot be opened or is not something that can be read as a file (a
  // directory, for instance).
  bool open(const std::string& path);

  // Calls `wait` before every read that may block: see
  // ByteSource::before_waiting. Set it after open().
  void before_waiting(std::function<void()> wait) { source_.before_waiting(std::move(wait)); }
  // Reads from text held in memory instead of a file (tests, fuzzing); the
  // text may be compressed too.
  void open_text(std::string_view text);
  void close();

  // Whether open_again() can read what this reader was last opened on once
  // more, from its start: a regular file opened by its path (standard input
  // cannot be read again), or text in memory.
  bool can_open_again() const { return again_ != Again::kNo; }
  // Opens `into` on that, from its start. False when the file cannot be
  // opened again, or is no longer the file it was (another file at its path,
  // or another size or time of modification): it is then not read again.
  bool open_again(LineReader& into) const;
  // The path of the file that open_again() opens; empty for text.
  const std::string& path() const { return path_; }

  // Stores the next line in `line`. Returns false, leaving `line` empty, at
  // the end of the file and on every call after it. Throws ReadError when the
  // file cannot be read, or its compressed data is broken.
  bool next(std::string_view& line);

  // The next line, or an empty line at the end of the file: for readers that
  // treat both alike.
  std::string_view next_or_empty() {
    std::string_view line;
    next(line);
    return line;
  }

  // Looks at the next line without taking it: the next call to next() returns
  // the same line, and it stays valid until then. Lets one reader hand a file
  // over to another at a line it has seen but does not own.
  bool peek(std::string_view& line);
  std::string_view peek_or_empty() {
    std::string_view line;
    peek(line);
    return line;
  }

  // The size of the file on disk (compressed or not), or of the text in
  // memory; nothing for a pipe or a device.
  std::optional<std::uint64_t> size_on_disk() const {
    if (buffer_) return source_.size_on_disk();
    if (data_ != nullptr) return end_ - pos_;
    return std::nullopt;
  }

  // The descriptor of the file being read (ByteSource::descriptor), or -1.
  int descriptor() const { return buffer_ ? source_.descriptor() : -1; }

  // Hands the rest of the file over, to be read as bytes by another reader:
  // the bytes this reader holds but has not returned yet, then the file from
  // where this reader stopped. This reader is closed.
  struct Rest {
    std::string unread;
    ByteSource source;
  };
  Rest hand_over();

  // Number of the line last returned by next(), counting from 1.
  std::int64_t line_number() const { return line_number_; }

 private:
  // The next line of the file, as next() returns it, without counting it.
  bool read_line(std::string_view& line);
  // Moves the unread bytes to the front, grows the buffer when they fill it,
  // and reads more. Returns false when nothing more could be read.
  bool refill();
  // Starts reading through source_ into a buffer of our own.
  void start_buffered();

  // What open_again() opens.
  enum class Again : std::uint8_t { kNo, kFile, kText };
  Again again_ = Again::kNo;
  std::string path_;
  std::string_view text_;
  std::uint64_t file_size_ = 0;
  std::int64_t file_modified_ = 0;  // its time of modification, in nanoseconds
  std::uint64_t file_device_ = 0;
  std::uint64_t file_inode_ = 0;

  ByteSource source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  const char* data_ = nullptr;  // buffer_ or the text given to open_text()
  std::size_t pos_ = 0;         // first unread byte
  std::size_t end_ = 0;         // end of the bytes read
  bool at_eof_ = true;
  std::int64_t line_number_ = 0;
  // A line read by peek() and not yet taken by next().
  bool has_peeked_ = false;
  bool peeked_found_ = false;
  std::string_view peeked_;
};

}  // namespace tessivo
