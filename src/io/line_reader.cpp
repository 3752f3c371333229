/*
 * Splits a byte source or a text in memory into lines, returned as views rather than copies. Plain
 * text is scanned where it lies; files and compressed text pass through an owned buffer that is
 * refilled and, for a long line, grown. Both ways share one cursor, so the line search is the same
 * for both. Opening also records what is needed to open the same input again and detect that a
 * file has changed.
 */
#include "io/line_reader.h"

#include <sys/stat.h>

#include <cstring>
#include <tuple>
#include <utility>

namespace tessivo {

LineReader::~LineReader() { close(); }

namespace {

// The size, time of modification, device and inode of the regular file at
// `fd`, or nothing.
std::optional<std::tuple<std::uint64_t, std::int64_t, std::uint64_t, std::uint64_t>> file_state(int fd) {
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return std::tuple{static_cast<std::uint64_t>(info.st_size),
                    std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec,
                    static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

bool LineReader::open(const std::string& path) {
  close();
  again_ = Again::kNo;
  if (!source_.open(path)) return false;
  if (!is_standard_input(path)) {
    // The state is taken from the open descriptor, not by looking the path up again, so it
    // describes the very file being read. A pipe or device gives none and stays at kNo.
    if (const auto state = file_state(source_.descriptor())) {
      again_ = Again::kFile;
      path_ = path;
      std::tie(file_size_, file_modified_, file_device_, file_inode_) = *state;
    }
  }
  start_buffered();
  return true;
}

bool LineReader::open_again(LineReader& into) const {
  if (again_ == Again::kText) {
    into.open_text(text_);
    return true;
  }
  if (again_ != Again::kFile || !into.open(path_)) return false;
  // The check runs after opening, on the new descriptor, so a file put at the path in the meantime
  // is caught by its device and inode.
  const auto state = file_state(into.source_.descriptor());
  if (!state || *state != std::tuple{file_size_, file_modified_, file_device_, file_inode_}) {
    into.close();
    return false;
  }
  return true;
}

void LineReader::open_text(std::string_view text) {
  close();
  again_ = Again::kText;
  // Only the view is kept, so the caller's text must outlive this reader and any later
  // open_again().
  text_ = text;
  if (compression_of(text.substr(0, 4)) != Compression::kNone) {
    source_.open_memory(text, "text");
    start_buffered();
    return;
  }
  data_ = text.data();
  pos_ = 0;
  end_ = text.size();
  // It also makes refill() return before it touches buffer_, which is null in this mode.
  at_eof_ = true;  // everything there is to read is already in place
  line_number_ = 0;
}

void LineReader::start_buffered() {
  capacity_ = kBlockSize;
  buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
  data_ = buffer_.get();
  pos_ = end_ = 0;
  at_eof_ = false;
  line_number_ = 0;
}

LineReader::Rest LineReader::hand_over() {
  Rest rest;
  // read_line() has already moved pos_ past a peeked line, so it must be put back ahead of the
  // buffered bytes.
  if (has_peeked_ && peeked_found_) {
    // A line looked at but not taken: it was a whole line, with its end.
    rest.unread.assign(peeked_);
    rest.unread += '\n';
  }
  if (buffer_) {
    rest.unread.append(data_ + pos_, end_ - pos_);
    rest.source = std::move(source_);
  } else if (data_ != nullptr) {
    // Passed as plain, since a remainder that happens to begin like a compressed stream must not
    // be decoded.
    rest.source.open_memory(std::string_view(data_ + pos_, end_ - pos_), "text", true);
  }
  close();
  return rest;
}

void LineReader::close() {
  has_peeked_ = false;
  peeked_ = {};
  source_.close();
  buffer_.reset();
  capacity_ = 0;
  data_ = nullptr;
  pos_ = end_ = 0;
  at_eof_ = true;
}

bool LineReader::refill() {
  if (at_eof_) return false;
  char* const buffer = buffer_.get();
  const std::size_t unread = end_ - pos_;
  // The unread bytes can equal the capacity only when pos_ is 0, so there is no room to gain by
  // moving them. The buffer goes from 262144 bytes to 524288, and so on.
  if (unread == capacity_) {
    // One line fills the whole buffer: double it, keeping the bytes read.
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity_ * 2);
    std::memcpy(bigger.get(), buffer + pos_, unread);
    buffer_ = std::move(bigger);
    capacity_ *= 2;
  } else if (pos_ != 0) {
    // The two ranges may overlap, hence memmove. Views of earlier lines stop being valid here.
    std::memmove(buffer, buffer + pos_, unread);
  }
  data_ = buffer_.get();
  pos_ = 0;
  end_ = unread;
  const std::size_t got = source_.read(buffer_.get() + end_, capacity_ - end_);
  if (got == 0) {
    at_eof_ = true;
    return false;
  }
  end_ += got;
  return true;
}

bool LineReader::next(std::string_view& line) {
  if (has_peeked_) [[unlikely]] {
    has_peeked_ = false;
    line = peeked_;
    // A peeked line is counted when it is taken, so peek() leaves line_number() unchanged.
    line_number_ += peeked_found_ ? 1 : 0;
    return peeked_found_;
  }
  const bool found = read_line(line);
  line_number_ += found ? 1 : 0;
  return found;
}

bool LineReader::peek(std::string_view& line) {
  if (!has_peeked_) {
    peeked_found_ = read_line(peeked_);
    has_peeked_ = true;
  }
  line = peeked_;
  return peeked_found_;
}

bool LineReader::read_line(std::string_view& line) {
  std::size_t scanned = pos_;  // bytes before this offset hold no line feed
  for (;;) {
    const char* const base = data_;
    const void* feed = scanned < end_ ? std::memchr(base + scanned, '\n', end_ - scanned) : nullptr;
    if (feed != nullptr) {
      const std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(feed) - base);
      std::size_t length = stop - pos_;
      // For "ab\r\n" at offset 0, stop is 3 and the length drops from 3 to 2. The length test
      // keeps an empty line from looking at the byte before its start.
      if (length > 0 && base[stop - 1] == '\r') --length;
      line = std::string_view(base + pos_, length);
      pos_ = stop + 1;
      return true;
    }
    const std::size_t seen = end_ - pos_;
    if (!refill()) break;
    // refill() may have moved the bytes, so the offset is rebuilt from the new pos_; what was
    // already searched is not searched again.
    scanned = pos_ + seen;
  }
  if (pos_ == end_) {
    line = {};
    return false;
  }
  // A last line without a line feed.
  line = std::string_view(data_ + pos_, end_ - pos_);
  pos_ = end_;
  return true;
}

}  // namespace tessivo
