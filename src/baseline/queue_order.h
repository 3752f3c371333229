#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "baseline/baseline_jobs.h"

namespace tessivo {

// The order of a baseline's waiting queue: ascending by a score of each
// job, ties by submit time, then id. In the scores s is the submit time, r
// the estimate, n the width and w = now - s the wait at the pass; they are
// IEEE doubles computed in the order written here.
enum class QueueOrder : std::uint8_t {
  kSubmit,    // s
  kSjf,       // r
  kSmallest,  // n
  kSaf,       // r*n
  kWfp3,      // -(w/r)*(w/r)*(w/r)*n
  kUnicef,    // jobs with n = 1 first, by -w/r; then the others by -w/(log2(n)*r)
  kF1,        // log10(r)*n + 870*log10(s), the log10 of a value below 1 taken as 0
};
std::optional<QueueOrder> parse_queue_order(std::string_view word);
// The orders' names, in the order above ("submit", "sjf", ...).
std::span<const std::string_view> queue_order_names();

// Whether the order changes with time (wfp3, unicef): such a queue is
// ordered afresh at every pass.
bool order_changes_with_time(QueueOrder order);

// A job's place in the queue at one pass. `group` comes before the score:
// it puts unicef's serial jobs first; it is 0 under every other order.
struct QueueKey {
  std::int32_t group;
  double score;
  std::int32_t submit;
  std::int32_t id;

  bool operator<(const QueueKey& other) const {
    if (group != other.group) return group < other.group;
    if (score != other.score) return score < other.score;
    if (submit != other.submit) return submit < other.submit;
    return id < other.id;
  }
};

// The key of `job` in a pass at `now` (which only wfp3 and unicef read).
QueueKey queue_key(QueueOrder order, const BaselineJob& job, std::int64_t now);

// For an order that does not change with time: the place of each of `jobs`
// in the queue's order, from 0.
std::vector<std::int32_t> queue_places(std::span<const BaselineJob> jobs, QueueOrder order);

}  // namespace tessivo
