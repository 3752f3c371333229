#include "schedule/schedule_batches.h"

#include <cstring>
#include <new>
#include <system_error>

namespace tessivo {

void ScheduleBatchReader::fill(ScheduleBatch& batch, const std::atomic<bool>* stop) {
  batch.count = 0;
  batch.first_number = next_number_;
  batch.last = false;
  batch.error = nullptr;
  if (batch.capacity < block_size_ || batch.capacity < 2 * carry_.size()) {
    batch.capacity = std::max(block_size_, 2 * carry_.size());
    batch.block = std::make_unique_for_overwrite<char[]>(batch.capacity);
  }
  char* block = batch.block.get();
  std::memcpy(block, carry_.data(), carry_.size());
  std::size_t size = carry_.size();
  carry_.clear();

  // Read until the block is full or the file ends; a block that holds no
  // line end yet grows, so that a line of any length comes whole.
  bool at_end = false;
  std::size_t scanned = 0;  // bytes before this offset hold no line end
  for (;;) {
    try {
      while (size < batch.capacity) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
          batch.count = 0;
          batch.last = true;
          return;
        }
        // At most a block a read, so that a stop is seen soon.
        const std::size_t got =
            source_.read(block + size, std::min(batch.capacity - size, block_size_));
        if (got == 0) {
          at_end = true;
          break;
        }
        size += got;
      }
    } catch (...) {
      batch.error = std::current_exception();
      at_end = true;
    }
    if (at_end || std::memchr(block + scanned, '\n', size - scanned) != nullptr) break;
    scanned = size;
    auto bigger = std::make_unique_for_overwrite<char[]>(batch.capacity * 2);
    std::memcpy(bigger.get(), block, size);
    batch.block = std::move(bigger);
    batch.capacity *= 2;
    block = batch.block.get();
  }

  // The lines: up to the last line end, and at the end of the file what
  // follows it too (a last line without a line end). After a failure, an
  // incomplete last line is not a line.
  const char* const end = block + size;
  const char* last_feed = static_cast<const char*>(memrchr(block, '\n', size));
  const char* lines_end = last_feed != nullptr ? last_feed + 1 : block;
  if (at_end && !batch.error) lines_end = end;
  batch.parsed = false;
  try {
    for (const char* p = block; p < lines_end;) {
      const char* feed = static_cast<const char*>(std::memchr(p, '\n', lines_end - p));
      const char* stop = feed != nullptr ? feed : lines_end;
      std::size_t length = static_cast<std::size_t>(stop - p);
      if (feed != nullptr && length > 0 && p[length - 1] == '\r') --length;
      if (batch.count == batch.lines.size()) batch.lines.emplace_back();
      ScheduleBatch::Line& line = batch.lines[batch.count++];
      line.text = std::string_view(p, length);
      p = feed != nullptr ? feed + 1 : lines_end;
    }
    if (!at_end) carry_.assign(lines_end, end);
  } catch (const std::bad_alloc&) {
    // Memory ran out while the block was split into lines: the lines split
    // so far stand, and the failure comes after them.
    batch.error = std::current_exception();
  }
  next_number_ += static_cast<std::int64_t>(batch.count);
  batch.last = at_end && !batch.error;
}

void parse_batch(ScheduleBatch& batch) noexcept {
  try {
    for (std::size_t k = 0; k < batch.count; ++k) {
      ScheduleBatch::Line& line = batch.lines[k];
      if (!line.text.empty()) line.check = parse_schedule_line(line.text, line.fields);
    }
    batch.parsed = true;
  } catch (...) {
    batch.parsed = false;
  }
}

ScheduleBatchPipeline::ScheduleBatchPipeline(ScheduleBatchReader reader, bool threads_unavailable)
    : reader_(std::move(reader)) {
  for (ScheduleBatch& batch : batches_) empty_.push(&batch);
  try {
    if (threads_unavailable) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    // A compressed file is inflated on a third thread, ahead of the reading
    // one, which then only splits and parses.
    reader_.read_ahead();
    thread_ = std::thread([this] { read_all(); });
  } catch (const std::system_error&) {
    // No thread to be had (a process limit): next() reads on the caller's.
  }
}

ScheduleBatchPipeline::~ScheduleBatchPipeline() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ScheduleBatchPipeline::read_all() noexcept {
  for (;;) {
    ScheduleBatch* batch = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stop_ || !empty_.empty(); });
      if (stop_) return;
      batch = empty_.pop();
    }
    try {
      reader_.fill(*batch, &stop_);
    } catch (...) {  // memory ran out for the block or its lines: reading failed here
      batch->count = 0;
      batch->error = std::current_exception();
    }
    // The lines are parsed here while this thread is ahead (the checking
    // thread has batches waiting); when it falls behind, as when it inflates
    // gzip, the checking thread parses them itself, sharing the work out.
    bool ahead = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ahead = full_.size() >= 2;
    }
    if (ahead || batch->count < 2) parse_batch(*batch);
    const bool done = batch->last || batch->error;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      full_.push(batch);
    }
    changed_.notify_all();
    if (done) return;
  }
}

ScheduleBatch* ScheduleBatchPipeline::next() {
  if (!thread_.joinable()) {
    ScheduleBatch* batch = empty_.pop();
    try {
      reader_.fill(*batch);  // throws only std::bad_alloc, as reading line by line does
    } catch (...) {
      empty_.push(batch);
      throw;
    }
    return batch;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !full_.empty(); });
  return full_.pop();
}

void ScheduleBatchPipeline::give_back(ScheduleBatch* batch) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    empty_.push(batch);
  }
  changed_.notify_all();
}

}  // namespace tessivo
