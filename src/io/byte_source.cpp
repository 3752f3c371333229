#include "io/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if TESSIVO_HAVE_ZLIB
#include <zlib.h>
#endif
#if TESSIVO_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif
#if TESSIVO_HAVE_ZSTD
#include <zstd.h>
#endif

namespace tessivo {

namespace {

constexpr std::size_t kMagicSize = 4;
constexpr std::size_t kInputBlock = std::size_t{1} << 18;

}  // namespace

bool gzip_through_zlib() {
  const char* chosen = std::getenv("TESSIVO_GZIP");
  return chosen != nullptr && std::string_view(chosen) == "zlib";
}

bool can_decode(Compression compression) {
#if TESSIVO_HAVE_ZLIB || TESSIVO_HAVE_ISAL
  constexpr bool kGzip = true;
#else
  constexpr bool kGzip = false;
#endif
#if TESSIVO_HAVE_ZSTD
  constexpr bool kZstd = true;
#else
  constexpr bool kZstd = false;
#endif
  switch (compression) {
    case Compression::kGzip: return kGzip;
    case Compression::kZstd: return kZstd;
    case Compression::kNone: return true;
  }
  return false;
}

std::string_view without_compression_suffix(std::string_view name) {
  for (const std::string_view suffix : {".gz", ".zst", ".zstd"}) {
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
      return name.substr(0, name.size() - suffix.size());
    }
  }
  return name;
}

Compression compression_of(std::string_view head) {
  if (head.size() >= 2 && head[0] == '\x1f' && head[1] == '\x8b') return Compression::kGzip;
  if (head.size() >= 4 && head.substr(0, 4) == "\x28\xb5\x2f\xfd") return Compression::kZstd;
  return Compression::kNone;
}

// Turns the raw bytes of the source into its content. Holds one block of raw
// input at a time.
class ByteSource::Decoder {
 public:
  Decoder(ByteSource& source, const char* head, std::size_t count)
      : source_(&source), input_(std::make_unique_for_overwrite<char[]>(kInputBlock)) {
    std::memcpy(input_.get(), head, count);
    available_ = count;
    // The first block of input whole, however many bytes the first read
    // wanted, so that the decoder meets its input in the same blocks
    // whoever reads: what ISA-L hands out before broken data depends on
    // them. (A pipe is not waited on for more than it gave.)
    if (!source.may_block_) {
      while (available_ < kInputBlock) {
        const std::size_t got = source.read_raw(input_.get() + available_, kInputBlock - available_);
        if (got == 0) break;
        available_ += got;
      }
    }
  }
  virtual ~Decoder() = default;
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Up to `capacity` bytes of content into `out`; 0 at the end.
  virtual std::size_t decode(char* out, std::size_t capacity) = 0;

  // The source moved: its raw bytes come from `source` now.
  void rebind(ByteSource& source) { source_ = &source; }

 protected:
  // Reads the next block of raw input. False at the end of the raw bytes.
  bool refill() {
    available_ = source_->read_raw(input_.get(), kInputBlock);
    consumed_ = 0;
    return available_ > 0;
  }
  [[noreturn]] void corrupt() const { throw ReadError{source_->name_, ReadError::Kind::kCorrupt}; }
  // The data turned out broken after `produced` bytes of content came out of
  // this call: they are handed out first, so that every good line is read
  // before the error is told, on the next call.
  void broken(std::size_t produced) {
    if (produced == 0) corrupt();
    broken_ = true;
  }
  // Throws when an earlier call found the data broken.
  void throw_if_broken() const {
    if (broken_) corrupt();
  }

  ByteSource* source_;
  std::unique_ptr<char[]> input_;
  std::size_t available_ = 0;  // raw bytes in input_
  std::size_t consumed_ = 0;   // of which the decoder has taken these
  bool broken_ = false;
};

#if TESSIVO_HAVE_ZLIB
class ByteSource::GzipDecoder final : public ByteSource::Decoder {
 public:
  GzipDecoder(ByteSource& source, const char* head, std::size_t count)
      : Decoder(source, head, count) {
    // 16 + 15: a gzip wrapper around a deflate stream with the largest window.
    if (inflateInit2(&stream_, 16 + MAX_WBITS) != Z_OK) throw std::bad_alloc();
  }
  ~GzipDecoder() override { inflateEnd(&stream_); }

  std::size_t decode(char* out, std::size_t capacity) override {
    throw_if_broken();
    stream_.next_out = reinterpret_cast<Bytef*>(out);
    stream_.avail_out = static_cast<uInt>(std::min<std::size_t>(capacity, UINT32_MAX));
    const uInt room = stream_.avail_out;
    while (stream_.avail_out > 0) {
      const bool more = consumed_ < available_ || refill();
      if (!more && member_ended_) break;  // the end of the last member
      if (member_ended_) {
        // More bytes after a member: they must be another member.
        inflateReset(&stream_);
        member_ended_ = false;
      }
      // Without more input inflate still hands out what it holds of the
      // input taken, however small the reads were.
      stream_.next_in = reinterpret_cast<Bytef*>(input_.get() + consumed_);
      stream_.avail_in = static_cast<uInt>(available_ - consumed_);
      const uInt free_before = stream_.avail_out;
      const int result = inflate(&stream_, Z_NO_FLUSH);
      consumed_ = available_ - stream_.avail_in;
      if (result == Z_STREAM_END) {
        member_ended_ = true;
      } else if (result == Z_OK && (more || stream_.avail_out < free_before)) {
        continue;
      } else {
        // With input and room for output at hand inflate always progresses,
        // so anything else is a broken stream, or a member cut short.
        broken(room - stream_.avail_out);
        break;
      }
    }
    return room - stream_.avail_out;
  }

 private:
  z_stream stream_{};
  bool member_ended_ = false;
};
#endif

#if TESSIVO_HAVE_ISAL
// gzip through Intel's ISA-L, which inflates two to three times as fast as
// zlib: the same members one after another, the same content, and the same
// end for bytes after the last member that are not another member.
//
// ISA-L holds back some of what it inflated when it has little room for
// output, so what comes out before broken data would depend on the sizes of
// the reads. The content is therefore inflated in windows of kWindow bytes
// at fixed offsets, each whole but the last, and a window that meets broken
// data is handed out as far as it got: what is read before the error is the
// same whoever reads it, and however.
class ByteSource::IsalGzipDecoder final : public ByteSource::Decoder {
 public:
  static constexpr std::size_t kWindow = std::size_t{1} << 17;

  IsalGzipDecoder(ByteSource& source, const char* head, std::size_t count)
      : Decoder(source, head, count), state_(std::make_unique<inflate_state>()) {
    start_member();
  }

  std::size_t decode(char* out, std::size_t capacity) override {
    if (held_begin_ < held_end_) {
      // The rest of a window inflated for a smaller read.
      const std::size_t take = std::min(capacity, held_end_ - held_begin_);
      std::memcpy(out, window_.get() + held_begin_, take);
      held_begin_ += take;
      return take;
    }
    throw_if_broken();
    if (state_kind_ == State::kEnded) return 0;
    // Windows straight into `out` while whole ones fit; else one into
    // window_, handed out from there.
    std::size_t done = 0;
    while (capacity - done >= kWindow && state_kind_ == State::kGoing) done += decode_window(out + done);
    if (done == 0 && state_kind_ == State::kGoing) {
      if (!window_) window_ = std::make_unique_for_overwrite<char[]>(kWindow);
      held_begin_ = 0;
      held_end_ = decode_window(window_.get());
      done = std::min(capacity, held_end_);
      std::memcpy(out, window_.get(), done);
      held_begin_ = done;
    }
    if (state_kind_ == State::kBroken && held_begin_ == held_end_) broken(done);
    return done;
  }

 private:
  enum class State : std::uint8_t { kGoing, kEnded, kBroken };

  // Inflates the next window into `out` (room for kWindow bytes). Returns
  // its size: kWindow, or fewer once the content ends or breaks off (then
  // state_kind_ says which).
  std::size_t decode_window(char* out) {
    state_->next_out = reinterpret_cast<std::uint8_t*>(out);
    state_->avail_out = static_cast<std::uint32_t>(kWindow);
    while (state_->avail_out > 0) {
      const bool more = consumed_ < available_ || refill();
      if (!more && member_ended_) {  // the end of the last member
        state_kind_ = State::kEnded;
        break;
      }
      if (member_ended_) start_member();  // more bytes after a member: another member
      state_->next_in = reinterpret_cast<std::uint8_t*>(input_.get() + consumed_);
      state_->avail_in = static_cast<std::uint32_t>(available_ - consumed_);
      const std::uint32_t free_before = state_->avail_out;
      const std::size_t consumed_before = consumed_;
      if (reserved_flags_ahead()) {
        state_kind_ = State::kBroken;
        break;
      }
      const int result = isal_inflate(state_.get());
      consumed_ = available_ - state_->avail_in;
      header_seen_ = std::min<std::size_t>(kFlagsAt + 1, header_seen_ + (consumed_ - consumed_before));
      if (result < 0) {  // a broken stream
        state_kind_ = State::kBroken;
        break;
      }
      if (state_->block_state == ISAL_BLOCK_FINISH) {
        member_ended_ = true;
      } else if (state_->avail_out == free_before && (!more || consumed_ == consumed_before)) {
        // The input ended inside a member (it was cut short), or inflate
        // took nothing and gave nothing.
        state_kind_ = State::kBroken;
        break;
      }
    }
    return kWindow - state_->avail_out;
  }

  // zlib refuses a member whose header sets a reserved flag (bits 5 to 7
  // of its fourth byte); ISA-L reads on. Whether the flags' byte is among
  // the input bytes not taken yet, with a reserved flag set.
  bool reserved_flags_ahead() const {
    if (header_seen_ > kFlagsAt || consumed_ + (kFlagsAt - header_seen_) >= available_) return false;
    return (static_cast<unsigned char>(input_[consumed_ + (kFlagsAt - header_seen_)]) & 0xE0) != 0;
  }

  // Starts a member, where the output left off (initialising the state
  // clears its output too).
  void start_member() {
    std::uint8_t* const next_out = state_->next_out;
    const std::uint32_t avail_out = state_->avail_out;
    isal_inflate_init(state_.get());
    state_->crc_flag = ISAL_GZIP;  // the gzip header, and the trailer's checksum checked
    state_->next_out = next_out;
    state_->avail_out = avail_out;
    member_ended_ = false;
    header_seen_ = 0;
  }

  static constexpr std::size_t kFlagsAt = 3;  // the header's flags, from the member's first byte

  std::unique_ptr<inflate_state> state_;  // some 50 KiB of tables and history
  bool member_ended_ = false;
  std::size_t header_seen_ = 0;  // bytes of the member taken, up to its flags
  State state_kind_ = State::kGoing;
  std::unique_ptr<char[]> window_;
  std::size_t held_begin_ = 0;  // window_'s bytes not yet handed out
  std::size_t held_end_ = 0;
};
#endif

#if TESSIVO_HAVE_ZSTD
// zstd hands out nothing of a call that meets broken data, so what comes out
// before an error would depend on the sizes of the reads. The content is
// therefore decoded in windows of kWindow bytes at fixed offsets, and a
// window that meets broken data is dropped whole: what is read before the
// error is the same whoever reads it, and however. (Data that is only cut
// short has every complete block handed out, as zstd does.)
class ByteSource::ZstdDecoder final : public ByteSource::Decoder {
 public:
  static constexpr std::size_t kWindow = std::size_t{1} << 17;  // zstd's largest block

  ZstdDecoder(ByteSource& source, const char* head, std::size_t count)
      : Decoder(source, head, count), context_(ZSTD_createDCtx()) {
    if (context_ == nullptr) throw std::bad_alloc();
  }
  ~ZstdDecoder() override { ZSTD_freeDCtx(context_); }

  std::size_t decode(char* out, std::size_t capacity) override {
    if (held_begin_ < held_end_) {
      // The rest of a window decoded for a smaller read.
      const std::size_t take = std::min(capacity, held_end_ - held_begin_);
      std::memcpy(out, window_.get() + held_begin_, take);
      held_begin_ += take;
      return take;
    }
    throw_if_broken();
    if (state_ == State::kEnded) return 0;
    // Windows straight into `out` while whole ones fit; else one into
    // window_, handed out from there.
    std::size_t done = 0;
    while (capacity - done >= kWindow && state_ == State::kGoing) {
      done += decode_window(out + done);
    }
    if (done == 0 && state_ == State::kGoing) {
      if (!window_) window_ = std::make_unique_for_overwrite<char[]>(kWindow);
      held_begin_ = 0;
      held_end_ = decode_window(window_.get());
      done = std::min(capacity, held_end_);
      std::memcpy(out, window_.get(), done);
      held_begin_ = done;
    }
    if (state_ == State::kBroken) broken(done);
    return done;
  }

 private:
  enum class State : std::uint8_t { kGoing, kEnded, kBroken };

  // Decodes the next window into `out` (room for kWindow bytes). Returns
  // its size: kWindow, or fewer once the content ends or breaks off (then
  // state_ says which); 0 for a window that met broken data.
  std::size_t decode_window(char* out) {
    ZSTD_outBuffer output{out, kWindow, 0};
    while (output.pos < output.size) {
      if (consumed_ == available_ && frame_ended_ && !refill()) {  // after the last frame
        state_ = State::kEnded;
        break;
      }
      ZSTD_inBuffer input{input_.get(), available_, consumed_};
      const std::size_t before = output.pos;
      const std::size_t hint = ZSTD_decompressStream(context_, &output, &input);
      consumed_ = input.pos;
      if (ZSTD_isError(hint)) {
        state_ = State::kBroken;
        return 0;
      }
      // 0: a frame is complete and all of its content has been handed out.
      frame_ended_ = hint == 0;
      if (!frame_ended_ && output.pos == before && consumed_ == available_ && !refill()) {
        state_ = State::kBroken;  // a frame cut short
        break;
      }
    }
    return output.pos;
  }

  ZSTD_DCtx* context_;
  bool frame_ended_ = false;
  State state_ = State::kGoing;
  std::unique_ptr<char[]> window_;
  std::size_t held_begin_ = 0;  // window_'s bytes not yet handed out
  std::size_t held_end_ = 0;
};
#endif

// The content of a source, decoded on a thread of its own into a ring of
// blocks that read() empties in order: what a read of the source meets (the
// end, a ReadError after the content before it) comes in its place.
class ByteSource::ReadAhead {
 public:
  static constexpr std::size_t kBlocks = 8;
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  // Throws std::bad_alloc, or std::system_error when no thread starts; the
  // source is then given back to `source`.
  explicit ReadAhead(ByteSource& source) : blocks_(kBlocks) {
    for (Block& block : blocks_) block.bytes = std::make_unique_for_overwrite<char[]>(kBlockSize);
    source_ = std::move(source);
    try {
      thread_ = std::thread([this] { decode_all(); });
    } catch (...) {
      source = std::move(source_);
      throw;
    }
  }
  ~ReadAhead() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  const ByteSource& source() const { return source_; }

  std::size_t read(char* out, std::size_t capacity) {
    Block* block = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return filled_ > 0; });
      block = &blocks_[head_];
    }
    if (block->error) std::rethrow_exception(block->error);  // and again on every later read
    if (block->size == 0) return 0;                          // the end, for good
    const std::size_t take = std::min(capacity, block->size - block->taken);
    std::memcpy(out, block->bytes.get() + block->taken, take);
    block->taken += take;
    if (block->taken == block->size) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        head_ = (head_ + 1) % kBlocks;
        --filled_;
      }
      changed_.notify_all();
    }
    return take;
  }

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;   // 0 with no error: the end
    std::size_t taken = 0;  // handed out of it
    std::exception_ptr error;
  };

  // Fills the blocks after the filled ones, until the end or an error,
  // which take a block of their own.
  void decode_all() noexcept {
    for (std::size_t next = 0;; next = (next + 1) % kBlocks) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || filled_ < kBlocks; });
        if (stop_) return;
      }
      Block& block = blocks_[next];
      block.taken = 0;
      block.error = nullptr;
      try {
        block.size = source_.read(block.bytes.get(), kBlockSize);
      } catch (...) {
        block.size = 0;
        block.error = std::current_exception();
      }
      const bool over = block.size == 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ++filled_;
      }
      changed_.notify_all();
      if (over) return;
    }
  }

  ByteSource source_;
  std::vector<Block> blocks_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t head_ = 0;    // the block read() empties
  std::size_t filled_ = 0;  // blocks filled from head_ on
  bool stop_ = false;
  std::thread thread_;
};

bool ByteSource::read_ahead() {
  if (ahead_ || !decoder_ || fd_ < 0 || may_block_) return false;
  try {
    ahead_ = std::make_unique<ReadAhead>(*this);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

int ByteSource::descriptor() const { return ahead_ ? ahead_->source().fd_ : fd_; }

ByteSource::ByteSource() = default;

ByteSource::~ByteSource() { close(); }

ByteSource::ByteSource(ByteSource&& other) noexcept { *this = std::move(other); }

ByteSource& ByteSource::operator=(ByteSource&& other) noexcept {
  if (this == &other) return *this;
  close();
  fd_ = std::exchange(other.fd_, -1);
  may_block_ = std::exchange(other.may_block_, false);
  wait_ = std::move(other.wait_);
  memory_ = std::exchange(other.memory_, {});
  name_ = std::move(other.name_);
  started_ = std::exchange(other.started_, false);
  decoder_ = std::move(other.decoder_);
  if (decoder_) decoder_->rebind(*this);
  ahead_ = std::move(other.ahead_);
  return *this;
}

std::optional<std::uint64_t> ByteSource::size_on_disk() const {
  if (ahead_) return ahead_->source().size_on_disk();
  if (fd_ < 0) return memory_.size();
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

bool ByteSource::open(const std::string& path) {
  close();
  // Standard input is read through a descriptor of its own, so that closing
  // the source closes only that.
  const int fd = is_standard_input(path) ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                         : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  may_block_ = !S_ISREG(info.st_mode);
  name_ = path;
  return true;
}

void ByteSource::open_memory(std::string_view bytes, std::string name, bool plain) {
  close();
  memory_ = bytes;
  name_ = std::move(name);
  started_ = plain;  // plain bytes are not looked at for a compression
}

void ByteSource::close() {
  ahead_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  may_block_ = false;
  wait_ = nullptr;
  memory_ = {};
  started_ = false;
  decoder_.reset();
}

std::size_t ByteSource::read_raw(char* out, std::size_t capacity) {
  if (fd_ < 0) {
    const std::size_t take = std::min(capacity, memory_.size());
    std::memcpy(out, memory_.data(), take);
    memory_.remove_prefix(take);
    return take;
  }
  if (may_block_ && wait_) wait_();
  for (;;) {
    const ssize_t got = ::read(fd_, out, capacity);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw ReadError{name_};
  }
}

void ByteSource::start_decoder(Compression compression, const char* head, std::size_t count) {
  switch (compression) {
    case Compression::kGzip:
#if TESSIVO_HAVE_ISAL
      if (!gzip_through_zlib()) {
        decoder_ = std::make_unique<IsalGzipDecoder>(*this, head, count);
        return;
      }
#endif
#if TESSIVO_HAVE_ZLIB
      decoder_ = std::make_unique<GzipDecoder>(*this, head, count);
      return;
#elif TESSIVO_HAVE_ISAL
      throw ReadError{name_, ReadError::Kind::kNoSupport, "gzip"};  // TESSIVO_GZIP=zlib, without zlib
#else
      throw ReadError{name_, ReadError::Kind::kNoSupport, "gzip"};
#endif
    case Compression::kZstd:
#if TESSIVO_HAVE_ZSTD
      decoder_ = std::make_unique<ZstdDecoder>(*this, head, count);
      return;
#else
      throw ReadError{name_, ReadError::Kind::kNoSupport, "zstd"};
#endif
    case Compression::kNone:
      return;
  }
  (void)head;
  (void)count;
}

std::size_t ByteSource::read(char* out, std::size_t capacity) {
  if (ahead_) return ahead_->read(out, capacity);
  if (decoder_) return decoder_->decode(out, capacity);
  if (started_) return read_raw(out, capacity);
  // The first bytes tell how the content is stored; read until there are
  // enough of them to tell, or the input ends.
  started_ = true;
  std::size_t count = 0;
  const std::size_t first_block = std::min(capacity, kInputBlock);
  while (count < kMagicSize) {
    const std::size_t got = read_raw(out + count, first_block - count);
    if (got == 0) break;
    count += got;
  }
  const Compression compression = compression_of(std::string_view(out, count));
  if (compression == Compression::kNone) return count;
  start_decoder(compression, out, count);
  return decoder_->decode(out, capacity);
}

}  // namespace tessivo
