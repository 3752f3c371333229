#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace tessivo {

// The sum of finite doubles, correctly rounded: the exact sum is kept as a
// list of non-overlapping partial sums (Shewchuk's algorithm, as Python's
// math.fsum), so the order of the values does not change the result. A mean
// is then sum / count, which is what statistics.fmean computes from the same
// values: the per-task table and the metrics agree to the last digit.
class ExactSum {
 public:
  void add(double x) {
    std::size_t kept = 0;
    for (double y : partials_) {
      if (std::fabs(x) < std::fabs(y)) std::swap(x, y);
      const double high = x + y;
      const double low = y - (high - x);
      if (low != 0) partials_[kept++] = low;
      x = high;
    }
    partials_.resize(kept);
    partials_.push_back(x);
  }

  // The exact sum rounded to the nearest double, ties to even.
  double value() const {
    std::size_t n = partials_.size();
    if (n == 0) return 0;
    double high = partials_[--n];
    double low = 0;
    while (n > 0) {
      const double x = high;
      const double y = partials_[--n];
      high = x + y;
      low = y - (high - x);
      if (low != 0) break;
    }
    // A half-way case: the partials below decide which way it rounds.
    if (n > 0 && ((low < 0 && partials_[n - 1] < 0) || (low > 0 && partials_[n - 1] > 0))) {
      const double y = low * 2;
      const double x = high + y;
      if (y == x - high) high = x;
    }
    return high;
  }

 private:
  std::vector<double> partials_;
};

}  // namespace tessivo
