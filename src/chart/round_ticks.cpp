/*
 * Picks a step of 1, 2, 5 or 10 times a power of ten and lists its multiples inside the range.
 */
#include "chart/round_ticks.h"

#include <algorithm>
#include <cmath>

namespace tessivo {

std::vector<double> round_ticks(double low, double high, int count, bool whole) {
  std::vector<double> values;
  const double span = high - low;
  // The negated test also catches a NaN span.
  if (!(span > 0)) return {low};
  const double rough = whole ? std::max(span / count, 1.0) : span / count;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power;
  // For 0 to 97 with count 5, rough is 19.4 and power 10, so factor 2 gives step 20.
  for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
    step = factor * power;
    if (step >= rough) break;
  }
  for (double value = std::ceil(low / step) * step; value <= high; value += step) {
    values.push_back(value);
  }
  return values;
}

}  // namespace tessivo
