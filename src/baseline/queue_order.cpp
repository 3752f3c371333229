#include "baseline/queue_order.h"

#include <algorithm>
#include <cmath>

// This file is compiled with -ffp-contract=off (see CMakeLists.txt): f1's
// sum of two products must not become a fused multiply-add, which rounds
// once instead of twice and would change ties between scores.

namespace tessivo {

namespace {

// Each order's name, at the place of its enumerator.
constexpr std::string_view kOrderNames[] = {"submit", "sjf", "smallest", "saf", "wfp3", "unicef", "f1"};

}  // namespace

std::optional<QueueOrder> parse_queue_order(std::string_view word) {
  for (std::size_t k = 0; k < std::size(kOrderNames); ++k) {
    if (word == kOrderNames[k]) return static_cast<QueueOrder>(k);
  }
  return std::nullopt;
}

std::span<const std::string_view> queue_order_names() { return kOrderNames; }

bool order_changes_with_time(QueueOrder order) {
  return order == QueueOrder::kWfp3 || order == QueueOrder::kUnicef;
}

namespace {

// log10, with 0 for values below 1 (so log10(0) is 0, not minus infinity).
double log10_from_one(double value) { return value < 1 ? 0.0 : std::log10(value); }

}  // namespace

QueueKey queue_key(QueueOrder order, const BaselineJob& job, std::int64_t now) {
  const double s = job.submit;
  const double r = job.estimate;  // at least 1: every job runs for a second or more
  const double n = job.width;
  const double w = static_cast<double>(now - job.submit);
  QueueKey key{0, 0.0, job.submit, job.id};
  switch (order) {
    case QueueOrder::kSubmit:
      key.score = s;
      break;
    case QueueOrder::kSjf:
      key.score = r;
      break;
    case QueueOrder::kSmallest:
      key.score = n;
      break;
    case QueueOrder::kSaf:
      key.score = r * n;
      break;
    case QueueOrder::kWfp3:
      key.score = -(w / r) * (w / r) * (w / r) * n;
      break;
    case QueueOrder::kUnicef:
      if (job.width == 1) {
        key.score = -w / r;
      } else {
        key.group = 1;
        key.score = -w / (std::log2(n) * r);
      }
      break;
    case QueueOrder::kF1:
      key.score = log10_from_one(r) * n + 870 * log10_from_one(s);
      break;
  }
  return key;
}

std::vector<std::int32_t> queue_places(std::span<const BaselineJob> jobs, QueueOrder order) {
  std::vector<QueueKey> keys;
  keys.reserve(jobs.size());
  for (const BaselineJob& job : jobs) keys.push_back(queue_key(order, job, 0));
  std::vector<std::int32_t> sorted(jobs.size());
  for (std::size_t k = 0; k < sorted.size(); ++k) sorted[k] = static_cast<std::int32_t>(k);
  std::sort(sorted.begin(), sorted.end(), [&keys](std::int32_t a, std::int32_t b) {
    return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)];
  });
  std::vector<std::int32_t> places(jobs.size());
  for (std::size_t place = 0; place < sorted.size(); ++place) {
    places[static_cast<std::size_t>(sorted[place])] = static_cast<std::int32_t>(place);
  }
  return places;
}

}  // namespace tessivo
