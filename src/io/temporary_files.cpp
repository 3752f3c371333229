#include "io/temporary_files.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace tessivo {

namespace {

// tessivo-report has at most four output files; the rest is room to spare.
constexpr int kSlots = 16;

enum SlotState : int { kFree = 0, kFilling = 1, kRegistered = 2 };

// A slot's path is written only while the slot is claimed (kFilling), and
// read by the handler only once it is kRegistered. The storage is never
// freed, so a handler running on any thread reads valid memory.
std::atomic<int> slot_states[kSlots];
char slot_paths[kSlots][PATH_MAX];

static_assert(std::atomic<int>::is_always_lock_free,
              "the signal handler reads the slot states");

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls: unlink, sigaction (via signal) and raise.
extern "C" void remove_temporaries_and_reraise(int signal_number) {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (slot_states[slot].load(std::memory_order_acquire) == kRegistered) {
      ::unlink(slot_paths[slot]);
    }
  }
  // The signal is blocked while its handler runs: raised again, it is
  // delivered with its default action as soon as the handler returns.
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

}  // namespace

void remove_temporaries_on_signals() {
  struct sigaction action {};
  action.sa_handler = remove_temporaries_and_reraise;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : kSignals) sigaddset(&action.sa_mask, signal_number);
  for (const int signal_number : kSignals) {
    struct sigaction previous {};
    if (::sigaction(signal_number, nullptr, &previous) != 0) continue;
    if (previous.sa_handler == SIG_IGN) continue;
    ::sigaction(signal_number, &action, nullptr);
  }
}

int register_temporary(const char* path) {
  const std::size_t length = std::strlen(path);
  if (length >= PATH_MAX) return -1;
  for (int slot = 0; slot < kSlots; ++slot) {
    int expected = kFree;
    if (slot_states[slot].compare_exchange_strong(expected, kFilling,
                                                  std::memory_order_acquire)) {
      std::memcpy(slot_paths[slot], path, length + 1);
      slot_states[slot].store(kRegistered, std::memory_order_release);
      return slot;
    }
  }
  return -1;
}

void forget_temporary(int slot) {
  if (slot >= 0 && slot < kSlots) slot_states[slot].store(kFree, std::memory_order_release);
}

}  // namespace tessivo
