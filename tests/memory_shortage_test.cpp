// The reading thread and the page supply when memory runs short. This
// program replaces operator new so that a test can make every allocation of
// the threads it starts fail while its own thread goes on allocating; it is
// a program of its own so that the other tests keep the sanitizers' operator
// new, with its checks of new against delete.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "memory/page_supply.h"
#include "schedule/schedule_batches.h"

namespace {

std::atomic<bool> other_threads_fail{false};
thread_local bool spared = false;  // the thread that made other_threads_fail true

void* allocate(std::size_t size) {
  if (other_threads_fail.load(std::memory_order_acquire) && !spared) throw std::bad_alloc();
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void* allocate_or_null(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

// The aligned forms are left to the runtime: they pair with each other.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate_or_null(size);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace tessivo {
namespace {

// While it lives, operator new fails on every thread but the one that made it.
class OtherThreadsOutOfMemory {
 public:
  OtherThreadsOutOfMemory() {
    spared = true;
    other_threads_fail.store(true, std::memory_order_release);
  }
  ~OtherThreadsOutOfMemory() {
    other_threads_fail.store(false, std::memory_order_release);
    spared = false;
  }
  OtherThreadsOutOfMemory(const OtherThreadsOutOfMemory&) = delete;
  OtherThreadsOutOfMemory& operator=(const OtherThreadsOutOfMemory&) = delete;
};

// Every line is this long with its line end, and the reading thread's blocks
// too: a batch holds one line and nothing is carried over to the next, so
// once each batch was filled and parsed once, reading a line of the same
// shape needs no memory.
constexpr std::size_t kLineBytes = 32;

std::string padded(std::string fields) {
  fields.resize(kLineBytes - 1, ' ');
  return fields + '\n';
}

struct Seen {
  std::string text;
  std::size_t count;
  std::int64_t first_number;
  bool parsed;
  bool error;
  bool last;
  std::int32_t id;  // of the parsed line
};

// The batches of the pipeline over `text`, the reading thread's allocations
// failing from the fifth on. By then each batch has been filled and parsed
// once, and the reading thread can have read up to the eighth line.
std::vector<Seen> read_out_of_memory(const std::string& text) {
  ByteSource source;
  source.open_memory(text, "text");
  ScheduleBatchPipeline pipeline(ScheduleBatchReader(std::move(source), kLineBytes));
  std::vector<Seen> seen;
  std::optional<OtherThreadsOutOfMemory> shortage;
  for (;;) {
    if (seen.size() == ScheduleBatchPipeline::kInFlight) shortage.emplace();
    ScheduleBatch* batch = pipeline.next();
    Seen& s = seen.emplace_back(Seen{std::string(batch->count > 0 ? batch->lines[0].text : ""),
                                     batch->count, batch->first_number, batch->parsed,
                                     batch->error != nullptr, batch->last, 0});
    if (batch->parsed && batch->count > 0) s.id = batch->lines[0].fields.id;
    pipeline.give_back(batch);
    if (s.last || s.error) break;
  }
  return seen;
}

// Handing batches over takes no memory: a long schedule read while every
// allocation of the reading thread fails comes whole, with no error.
TEST(MemoryShortage, ReadingThreadHandsBatchesOverWithoutMemory) {
  std::string text;
  const int kLines = 300;
  for (int k = 1; k <= kLines; ++k) text += padded(std::to_string(k) + " 0 10 1");
  const std::vector<Seen> seen = read_out_of_memory(text);
  ASSERT_EQ(seen.size(), kLines + 1u);
  for (int k = 0; k < kLines; ++k) {
    EXPECT_EQ(seen[k].count, 1u) << k;
    EXPECT_EQ(seen[k].first_number, k + 1);
    EXPECT_FALSE(seen[k].error) << k;
    EXPECT_TRUE(seen[k].parsed) << k;
    EXPECT_EQ(seen[k].id, k + 1);
  }
  EXPECT_TRUE(seen.back().last);
  EXPECT_EQ(seen.back().count, 0u);
}

// Lines whose processors need more memory than any before cannot be parsed
// on the reading thread: their batches come unparsed, every line kept and no
// error, for the checking thread to parse. The lines after them are parsed
// again.
TEST(MemoryShortage, LinesTheReadingThreadCannotParseComeUnparsed) {
  std::vector<std::string> lines;
  for (int k = 1; k <= 20; ++k) {
    const bool many_runs = k >= 9 && k <= 14;
    lines.push_back(padded(std::to_string(k) + (many_runs ? " 0 10 1 3 5 7 9" : " 0 10 1")));
  }
  std::string text;
  for (const std::string& line : lines) text += line;
  const std::vector<Seen> seen = read_out_of_memory(text);
  ASSERT_EQ(seen.size(), lines.size() + 1);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    EXPECT_EQ(seen[k].count, 1u) << k;
    EXPECT_EQ(seen[k].text + "\n", lines[k]);
    EXPECT_FALSE(seen[k].error) << k;
    const bool many_runs = k + 1 >= 9 && k + 1 <= 14;
    EXPECT_EQ(seen[k].parsed, !many_runs) << k;
  }
  EXPECT_TRUE(seen.back().last);
}

// A block read whole but split into more lines than a batch held before:
// when memory runs out at the new line, the lines split before it stand and
// the failure comes after them.
TEST(MemoryShortage, LinesSplitBeforeMemoryRanOutStand) {
  // Blocks of 32 bytes: two lines of 16, then three of 10 and the start of
  // the next, short enough to be carried without memory.
  const std::string text = std::string("1 0 10 1       \n") + "2 0 10 1       \n" +
                           "3 0 10 1 \n4 0 10 1 \n5 0 10 1 \n6 0 10\n";
  ByteSource source;
  source.open_memory(text, "text");
  ScheduleBatchReader reader(std::move(source), 32);
  ScheduleBatch batch;
  reader.fill(batch);
  ASSERT_EQ(batch.count, 2u);
  OtherThreadsOutOfMemory shortage;
  bool threw = false;
  std::thread([&] {
    try {
      reader.fill(batch);
    } catch (...) {
      threw = true;
    }
  }).join();
  EXPECT_FALSE(threw);
  ASSERT_EQ(batch.count, 2u);
  EXPECT_EQ(batch.lines[0].text, "3 0 10 1 ");
  EXPECT_EQ(batch.lines[1].text, "4 0 10 1 ");
  EXPECT_EQ(batch.first_number, 3);
  EXPECT_NE(batch.error, nullptr);
  EXPECT_FALSE(batch.last);
}

// The page supply's thread keeps its ready blocks without allocating.
TEST(MemoryShortage, PageSupplyKeepsBlocksReadyWithoutMemory) {
  OtherThreadsOutOfMemory shortage;
  PageSupply supply(4);
  supply.start();
  std::free(supply.take());  // the thread starts with the first block taken
  ASSERT_TRUE(supply.started());
  for (int round = 0; round < 3; ++round) {
    while (supply.ready() < 4) std::this_thread::yield();
    std::free(supply.take());
  }
}

}  // namespace
}  // namespace tessivo
