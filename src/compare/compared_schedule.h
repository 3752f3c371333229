#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "audit/audit.h"
#include "audit/metrics.h"

namespace tessivo {

// One schedule of a comparison: the name it goes by in the tables and on
// the page, the file it was read from, and what its audit found.
struct ComparedSchedule {
  std::string label;
  std::string file;
  Audit audit;
  Metrics metrics;

  bool operator==(const ComparedSchedule&) const = default;
};

// The tasks the schedules that passed ran, side by side: how many every one
// of them ran, whether one ran a task that another did not (their tables
// then say so), and whether every schedule's metrics are over those common
// tasks alone (tessivo-report --common-tasks). Without a schedule that
// passed there are no common tasks to speak of: `differ` and `measured`
// stay false.
struct CommonTasks {
  std::int64_t count = 0;
  bool differ = false;
  bool measured = false;
  // When measured: the common tasks' ids, in increasing order, which the
  // page's distributions are drawn over too.
  std::vector<std::int32_t> ids;

  // Whether the metrics are over the task `id` where a schedule ran it.
  bool measures(std::int32_t id) const {
    return !measured || std::binary_search(ids.begin(), ids.end(), id);
  }
};

}  // namespace tessivo
