#include "audit/metrics.h"

#include "audit/exact_sum.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessivo {

double exact_quotient(WideSum sum, WideSum count) {
  if (count <= 0 || sum == 0) return 0;
  const bool negative = sum < 0;
  const auto magnitude = negative ? -static_cast<unsigned __int128>(sum) : static_cast<unsigned __int128>(sum);
  const auto divisor = static_cast<unsigned __int128>(count);
  // The quotient's binary digits, carried on past the point until there
  // are at least 55 of them, its last bit set when a remainder is left:
  // that rounds to the same double as the exact quotient does.
  unsigned __int128 quotient = magnitude / divisor;
  unsigned __int128 remainder = magnitude % divisor;
  int shift = 0;
  constexpr unsigned __int128 kBits55 = static_cast<unsigned __int128>(1) << 54;
  while (quotient < kBits55) {
    remainder <<= 1;  // below 2^128: the remainder is below the divisor, below 2^127
    quotient <<= 1;
    if (remainder >= divisor) {
      remainder -= divisor;
      quotient |= 1;
    }
    ++shift;
  }
  if (remainder != 0) quotient |= 1;
  const double value = std::ldexp(static_cast<double>(quotient), -shift);
  return negative ? -value : value;
}

double bounded_slowdown(ExactTime turnaround, ExactTime duration, double tau) {
  // The threshold in microseconds, where it is a double exactly (tau of
  // 10 s, of 0.5 s): the quotient of two exact doubles is correctly rounded.
  const double threshold = tau * static_cast<double>(kMicroseconds);
  if (std::fma(tau, static_cast<double>(kMicroseconds), -threshold) == 0 && std::abs(turnaround) < (1LL << 53) &&
      std::abs(duration) < (1LL << 53)) {
    return std::max(1.0, static_cast<double>(turnaround) / std::max(static_cast<double>(duration), threshold));
  }
  // Otherwise (tau of 7.7 s) in integers: tau = mantissa * 2^exponent
  // exactly, so the threshold is mantissa * 10^6 * 2^exponent microseconds.
  int exponent = 0;
  const double fraction = std::frexp(tau, &exponent);
  const auto mantissa = static_cast<std::int64_t>(std::ldexp(fraction, 53));
  exponent -= 53;
  const WideSum scaled = WideSum{mantissa} * kMicroseconds;  // below 2^73
  // Whether the duration reaches the threshold: whole microseconds reach
  // it when they reach its ceiling.
  bool duration_reaches = false;
  if (exponent >= 0) {
    duration_reaches = exponent <= 50 && WideSum{duration} >= (scaled << exponent);
  } else {
    const int down = -exponent;
    const WideSum ceiling = down >= 126 ? 1 : (scaled + (WideSum{1} << down) - 1) >> down;
    duration_reaches = WideSum{duration} >= ceiling;
  }
  const double quotient = duration_reaches ? exact_quotient(turnaround, duration)
                                           : std::ldexp(exact_quotient(turnaround, scaled), -exponent);
  return std::max(1.0, quotient);
}

namespace {

// The mean of `count` integers summing to `sum`, correctly rounded.
double integer_mean(WideSum sum, std::size_t count) {
  return exact_quotient(sum, static_cast<WideSum>(count));
}

// The distribution of `values`, which it reorders, each divided by `scale`
// (10^6 for times, which are microseconds; 1 for ratios); `mean` is their mean.
template <class T>
Distribution distribution_of(std::vector<T>& values, double mean, std::int64_t scale = 1) {
  Distribution d;
  if (values.empty()) return d;
  const std::size_t count = values.size();
  const auto unit = static_cast<long double>(scale);
  d.mean = mean;
  d.max = static_cast<double>(*std::max_element(values.begin(), values.end()) / unit);
  // The values at the ranks asked for, selected in increasing order of
  // rank, each within what lies after the one before: linear time, where
  // sorting would not be.
  const std::size_t middle = count / 2;
  // Nearest rank: ceil(P * count / 100), from 1, in integers.
  const auto nearest_rank = [&](std::size_t percent) {
    return std::max<std::size_t>((percent * count + 99) / 100, 1) - 1;
  };
  std::size_t positions[] = {count % 2 == 0 ? middle - 1 : middle, middle, nearest_rank(50),
                             nearest_rank(90), nearest_rank(99)};
  std::sort(std::begin(positions), std::end(positions));
  std::size_t from = 0;
  for (const std::size_t position : positions) {
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(position);
    if (position >= from) std::nth_element(values.begin() + static_cast<std::ptrdiff_t>(from), at, values.end());
    from = position + 1;
  }
  const auto value_at = [&](std::size_t position) { return values[position] / unit; };
  if (count % 2 == 1) {
    d.median = static_cast<double>(value_at(middle));
  } else {
    d.median = static_cast<double>((static_cast<long double>(values[middle - 1]) + values[middle]) / 2 / unit);
  }
  d.p50 = static_cast<double>(value_at(nearest_rank(50)));
  d.p90 = static_cast<double>(value_at(nearest_rank(90)));
  d.p99 = static_cast<double>(value_at(nearest_rank(99)));
  return d;
}

// A user's sums over its tasks, in schedule order.
struct UserSums {
  long double wait = 0;
  long double bounded_slowdown = 0;
  std::int64_t tasks = 0;
};

// The mean over users of each user's mean of one quantity, and the largest,
// the users taken in increasing order of id.
UserMeans user_means(const std::vector<std::pair<std::int32_t, UserSums>>& users,
                     long double UserSums::*sum) {
  UserMeans means;
  long double sum_of_means = 0;
  for (std::size_t k = 0; k < users.size(); ++k) {
    const UserSums& sums = users[k].second;
    const double mean = static_cast<double>(sums.*sum / static_cast<long double>(sums.tasks));
    means.max_mean = k == 0 ? mean : std::max(means.max_mean, mean);
    sum_of_means += mean;
  }
  means.mean_of_means = static_cast<double>(sum_of_means / static_cast<long double>(users.size()));
  return means;
}

}  // namespace

std::string to_decimal(WideSum value) {
  if (value == 0) return "0";
  const bool negative = value < 0;
  unsigned __int128 magnitude =
      negative ? -static_cast<unsigned __int128>(value) : static_cast<unsigned __int128>(value);
  std::string digits;
  while (magnitude > 0) {
    digits += static_cast<char>('0' + static_cast<int>(magnitude % 10));
    magnitude /= 10;
  }
  if (negative) digits += '-';
  std::reverse(digits.begin(), digits.end());
  return digits;
}

Metrics compute_metrics(std::span<const ScheduledTask> scheduled, std::int32_t m, double tau) {
  Metrics metrics;
  metrics.tau = tau;
  metrics.tasks = static_cast<std::int64_t>(scheduled.size());
  if (scheduled.empty()) return metrics;

  std::vector<std::int64_t> waits;
  std::vector<std::int64_t> turnarounds;
  std::vector<double> slowdowns;
  std::vector<double> bounded;
  waits.reserve(scheduled.size());
  turnarounds.reserve(scheduled.size());
  slowdowns.reserve(scheduled.size());
  bounded.reserve(scheduled.size());
  WideSum sum_wait = 0;
  ExactSum sum_slowdown;
  ExactSum sum_bounded;
  std::int64_t first_submit = scheduled.front().ready;
  std::int64_t first_start = scheduled.front().start;
  std::int64_t last_finish = scheduled.front().finish;
  for (const ScheduledTask& task : scheduled) {
    const TaskMeasures measures = task_measures(task, tau);
    const std::int64_t wait = measures.wait;
    const std::int64_t turnaround = measures.turnaround;
    metrics.area += WideSum{task.duration} * task.width;
    metrics.sum_completion += task.finish;
    metrics.sum_turnaround += turnaround;
    sum_wait += wait;
    first_submit = std::min<std::int64_t>(first_submit, task.ready);
    first_start = std::min<std::int64_t>(first_start, task.start);
    last_finish = std::max<std::int64_t>(last_finish, task.finish);
    waits.push_back(wait);
    turnarounds.push_back(turnaround);
    if (measures.slowdown) {
      slowdowns.push_back(*measures.slowdown);
      sum_slowdown.add(*measures.slowdown);
    }
    const double bound = measures.bounded_slowdown;
    bounded.push_back(bound);
    sum_bounded.add(bound);
  }
  metrics.first_submit = first_submit;
  metrics.first_start = first_start;
  metrics.last_finish = last_finish;
  metrics.makespan = last_finish - first_submit;
  if (m > 0 && *metrics.makespan > 0) {
    metrics.utilization = exact_quotient(metrics.area, WideSum{m} * *metrics.makespan);
  }
  // Each mean is the correctly rounded sum over the count (over the count
  // times 10^6, for times, which are microseconds).
  const auto mean = [](double sum, std::size_t count) { return count == 0 ? 0.0 : sum / static_cast<double>(count); };
  const auto per_second = static_cast<std::size_t>(kMicroseconds);
  metrics.wait = distribution_of(waits, integer_mean(sum_wait, waits.size() * per_second), kMicroseconds);
  metrics.turnaround = distribution_of(
      turnarounds, integer_mean(metrics.sum_turnaround, turnarounds.size() * per_second), kMicroseconds);
  metrics.slowdown_tasks = static_cast<std::int64_t>(slowdowns.size());
  metrics.slowdown = distribution_of(slowdowns, mean(sum_slowdown.value(), slowdowns.size()));
  metrics.bounded_slowdown = distribution_of(bounded, mean(sum_bounded.value(), bounded.size()));

  // The tasks with a user id, summed by user.
  std::unordered_map<std::int32_t, UserSums> sums_by_user;
  for (const ScheduledTask& task : scheduled) {
    if (task.user == -1) continue;
    UserSums& sums = sums_by_user[task.user];
    const TaskMeasures measures = task_measures(task, tau);
    sums.wait += static_cast<long double>(measures.wait) / static_cast<long double>(kMicroseconds);
    sums.bounded_slowdown += measures.bounded_slowdown;
    ++sums.tasks;
  }
  if (!sums_by_user.empty()) {
    std::vector<std::pair<std::int32_t, UserSums>> users_in_order(sums_by_user.begin(),
                                                                  sums_by_user.end());
    std::sort(users_in_order.begin(), users_in_order.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    UserFigures users;
    users.count = static_cast<std::int64_t>(users_in_order.size());
    users.wait = user_means(users_in_order, &UserSums::wait);
    users.bounded_slowdown = user_means(users_in_order, &UserSums::bounded_slowdown);
    metrics.users = users;
  }
  return metrics;
}

}  // namespace tessivo
