#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "io/byte_source.h"
#include "schedule/schedule_line.h"

namespace tessivo {

// A block of whole schedule lines, read and parsed: what a reading thread
// hands to the checking thread. The lines' text stays in the block, so the
// checking thread can echo it without a copy.
struct ScheduleBatch {
  struct Line {
    std::string_view text;  // without its line end; empty for an empty line
    FieldCheck check;       // of a line that is not empty, when parsed
    ScheduleLine fields;
  };

  std::unique_ptr<char[]> block;
  std::size_t capacity = 0;
  std::vector<Line> lines;  // the first `count` are this batch's; the others wait for reuse
  std::size_t count = 0;
  std::int64_t first_number = 1;  // the line number of lines[0]
  bool last = false;              // the file ends after these lines
  bool parsed = false;            // the lines' checks and fields are filled in
  std::exception_ptr error;       // what reading met after these lines
};

// Reads a schedule file into batches of whole lines, as LineReader would
// line by line: the same lines and line ends. Every line ends up in a batch
// but for a last incomplete one when reading fails; the failure is kept
// after the lines before it.
class ScheduleBatchReader {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  // Reads `unread`, then `source`, in blocks of `block_size` bytes at first
  // (a block grows for a longer line); the first line is numbered
  // `first_number`.
  explicit ScheduleBatchReader(ByteSource source, std::size_t block_size = kBlockSize,
                               std::string unread = {}, std::int64_t first_number = 1)
      : source_(std::move(source)),
        block_size_(std::max<std::size_t>(block_size, 16)),
        carry_(std::move(unread)),
        next_number_(first_number) {}

  // Fills `batch` with the next lines. After the batch marked last, or one
  // with an error, there is nothing more to read. Once `stop` is set it
  // gives up at its next read, leaving the batch empty and marked last, so
  // that a long line past the lines wanted is not read whole.
  void fill(ScheduleBatch& batch, const std::atomic<bool>* stop = nullptr);

  // Has a compressed file decoded ahead of fill(), on a thread of its own
  // (ByteSource::read_ahead).
  void read_ahead() { source_.read_ahead(); }

 private:
  ByteSource source_;
  std::size_t block_size_;
  std::string carry_;  // the start of a line that the last block cut
  std::int64_t next_number_ = 1;
};

// Parses the lines of a batch, as parse_schedule_line does. When that fails
// (memory ran out), the batch is left whole and unparsed: the checking thread
// then parses its lines one by one and meets the failure, if it comes again,
// at the very line where reading on one thread would, after checking the
// lines before it.
void parse_batch(ScheduleBatch& batch) noexcept;

// Reads the schedule file on a thread of its own, a few batches ahead of the
// thread that checks them, and parses the lines while it is ahead.
// Destroying it ends the reading thread promptly, wherever it is (within one
// read of a block). Where no thread can be started, next() reads each batch
// itself. Handing a batch over takes no memory, so the reading thread goes on
// when memory runs short: what reading meets reaches the checking thread in
// its batch, and nothing escapes the reading thread.
class ScheduleBatchPipeline {
 public:
  static constexpr std::size_t kInFlight = 4;

  // `threads_unavailable` behaves as if no thread could be started (a test
  // switch for that path).
  explicit ScheduleBatchPipeline(ScheduleBatchReader reader, bool threads_unavailable = false);
  ~ScheduleBatchPipeline();
  ScheduleBatchPipeline(const ScheduleBatchPipeline&) = delete;
  ScheduleBatchPipeline& operator=(const ScheduleBatchPipeline&) = delete;

  // The next batch, in file order, once it is read; it stays valid until it
  // is given back.
  ScheduleBatch* next();
  // Gives a batch back to be filled again.
  void give_back(ScheduleBatch* batch);

 private:
  // Batches first in, first out, in a fixed array: there are only kInFlight
  // batches, so a push never needs memory.
  class Ring {
   public:
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    void push(ScheduleBatch* batch) {
      assert(size_ < kInFlight);
      slots_[(head_ + size_) % kInFlight] = batch;
      ++size_;
    }
    ScheduleBatch* pop() {
      assert(size_ > 0);
      ScheduleBatch* batch = slots_[head_];
      head_ = (head_ + 1) % kInFlight;
      --size_;
      return batch;
    }

   private:
    std::array<ScheduleBatch*, kInFlight> slots_{};
    std::size_t head_ = 0;
    std::size_t size_ = 0;
  };

  void read_all() noexcept;

  ScheduleBatchReader reader_;
  std::array<ScheduleBatch, kInFlight> batches_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Ring empty_;  // to fill
  Ring full_;   // filled, in file order
  std::atomic<bool> stop_{false};  // set under mutex_; the reader also looks between its reads
  std::thread thread_;
};

}  // namespace tessivo
