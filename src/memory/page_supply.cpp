#include "memory/page_supply.h"

#include <cstdlib>
#include <new>
#include <system_error>

#include "memory/large_tables.h"

namespace tessivo {

PageSupply::PageSupply(std::size_t ahead, bool threads_unavailable)
    : ahead_(ahead), threads_unavailable_(threads_unavailable) {
  ready_.reserve(ahead_);
}

void PageSupply::launch() {
  startable_ = false;
  if (thread_.joinable()) return;
  try {
    if (threads_unavailable_) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    thread_ = std::thread([this] { touch_ahead(); });
  } catch (const std::system_error&) {
    // No thread to be had: take() hands out fresh blocks, as before start().
  }
}

PageSupply::~PageSupply() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wanted_.notify_all();
    thread_.join();
  }
  for (void* block : ready_) std::free(block);
}

void* PageSupply::take() {
  if (startable_) launch();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ready_.empty()) {
      void* block = ready_.back();
      ready_.pop_back();
      wanted_.notify_all();
      return block;
    }
  }
  wanted_.notify_all();
  return allocate_huge_pages(kHugePage);
}

std::size_t PageSupply::ready() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ready_.size();
}

void PageSupply::touch_ahead() noexcept {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wanted_.wait(lock, [this] { return stop_ || (!failed_ && ready_.size() < ahead_); });
      if (stop_) return;
    }
    void* block = nullptr;
    try {
      block = allocate_huge_pages(kHugePage);
    } catch (const std::bad_alloc&) {
      std::lock_guard<std::mutex> lock(mutex_);
      failed_ = true;
      continue;
    }
    // One write a small page: the system backs the block and zeroes it now.
    volatile char* bytes = static_cast<char*>(block);
    for (std::size_t at = 0; at < kHugePage; at += 4096) bytes[at] = 0;
    // Only this thread adds blocks, and only below ahead_: within the room
    // reserved, so the push takes no memory.
    std::lock_guard<std::mutex> lock(mutex_);
    ready_.push_back(block);
  }
}

}  // namespace tessivo
