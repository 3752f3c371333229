/*
 * Tracks free processors in two levels of bit masks, where a set summary bit leads straight to a
 * word that still has one free. The constructor sets a bit for each processor of the machine, and
 * take() and give_back() then keep both levels and the count in step.
 */
#include "baseline/free_processors.h"

#include <bit>
#include <stdexcept>

namespace tessivo {

FreeProcessors::FreeProcessors(std::int32_t size) : size_(size), free_count_(size) {
  if (size < 0) throw std::invalid_argument("negative machine size");
  const std::size_t words = (static_cast<std::size_t>(size) + 63) / 64;
  free_bits_.assign(words, ~std::uint64_t{0});
  // For size 70 there are two words and the last becomes (1 << 6) - 1, so only processors 64 to 69
  // are marked in it.
  if (size % 64 != 0) free_bits_.back() = (std::uint64_t{1} << (size % 64)) - 1;
  word_bits_.assign((words + 63) / 64, ~std::uint64_t{0});
  if (words % 64 != 0) word_bits_.back() = (std::uint64_t{1} << (words % 64)) - 1;
}

void FreeProcessors::take(std::int32_t count, std::vector<std::int32_t>& out) {
  if (count < 0 || count > free_count_) throw std::logic_error("more processors taken than free");
  free_count_ -= count;
  for (std::size_t summary = 0; count > 0; ++summary) {
    while (word_bits_[summary] != 0 && count > 0) {
      const std::size_t word =
          summary * 64 + static_cast<std::size_t>(std::countr_zero(word_bits_[summary]));
      std::uint64_t bits = free_bits_[word];
      while (bits != 0 && count > 0) {
        out.push_back(static_cast<std::int32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
        bits &= bits - 1;
        --count;
      }
      free_bits_[word] = bits;
      // The word was found through the lowest set summary bit, so clearing the lowest one clears
      // the bit of this word.
      if (bits == 0) word_bits_[summary] &= word_bits_[summary] - 1;
    }
  }
}

void FreeProcessors::give_back(std::span<const std::int32_t> processors) {
  for (const std::int32_t processor : processors) {
    const auto word = static_cast<std::size_t>(processor) / 64;
    free_bits_[word] |= std::uint64_t{1} << (processor % 64);
    word_bits_[word / 64] |= std::uint64_t{1} << (word % 64);
  }
  free_count_ += static_cast<std::int64_t>(processors.size());
}

}  // namespace tessivo
