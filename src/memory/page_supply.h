#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace tessivo {

// Blocks of huge-page memory (kHugePage bytes, aligned to it), touched ahead
// of use by a thread of their own. The system zeroes a page when it is first
// touched, which for a large occupancy is a fifth of the work; done here, it
// leaves the thread that fills the blocks. Release a block with std::free.
class PageSupply {
 public:
  static constexpr std::size_t kAhead = 8;

  // Keeps `ahead` blocks ready, once started. `threads_unavailable` behaves
  // as if no thread could be started (a test switch for that path).
  explicit PageSupply(std::size_t ahead = kAhead, bool threads_unavailable = false);
  ~PageSupply();
  PageSupply(const PageSupply&) = delete;
  PageSupply& operator=(const PageSupply&) = delete;

  // Lets the thread that touches blocks ahead start: it does with the first
  // block taken from then on, so that a user that takes none (an occupancy
  // of intervals entered in time order) costs no thread and no memory. Until
  // it runs, take() hands out fresh blocks. Starting again does nothing.
  void start() { startable_ = true; }
  // Whether the thread runs.
  bool started() const { return thread_.joinable(); }

  // A touched block, or a fresh one when none is ready yet: a caller never
  // waits for the supply. Always called from the same thread. Throws
  // std::bad_alloc.
  void* take();

  // How many touched blocks wait to be taken.
  std::size_t ready();

 private:
  // Starts the thread, where one can be started.
  void launch();
  void touch_ahead() noexcept;

  const std::size_t ahead_;
  const bool threads_unavailable_;
  bool startable_ = false;  // start() was called, and the thread was not tried yet
  std::mutex mutex_;
  std::condition_variable wanted_;
  std::vector<void*> ready_;  // room for ahead_ reserved: the thread never allocates for it
  bool stop_ = false;
  bool failed_ = false;  // memory ran out: the takers allocate for themselves
  std::thread thread_;
};

}  // namespace tessivo
