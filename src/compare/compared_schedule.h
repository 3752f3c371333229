#pragma once

#include <string>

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
};

}  // namespace tessivo
