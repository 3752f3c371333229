#pragma once

#include <vector>

namespace tessivo {

// Tick values for [low, high]: about `count` round numbers (1, 2 or 5 times
// a power of ten apart); whole numbers only when `whole`.
std::vector<double> round_ticks(double low, double high, int count, bool whole);

}  // namespace tessivo
