#include "task_file/task_table.h"

#include <algorithm>

namespace tessivo {

void TaskTable::accept(const TaskRecord& record) {
  records_.push_back(record);
  done_.push_back(0);
}

void TaskTable::build_index() {
  ids_.clear();
  dense_.clear();
  use_dense_ = true;
  for (std::int32_t index = 0; index < size(); ++index) {
    if (records_[index].id >= 0) ids_.push_back({records_[index].id, index});
  }
  // Sorted by id, and for one id by record index, so that the last entry of a
  // run of equal ids is the last accepted record carrying it.
  // Traces mostly list their records in id order already.
  const auto by_id_then_index = [](const IdEntry& a, const IdEntry& b) {
    return a.id != b.id ? a.id < b.id : a.index < b.index;
  };
  if (!std::is_sorted(ids_.begin(), ids_.end(), by_id_then_index)) {
    std::sort(ids_.begin(), ids_.end(), by_id_then_index);
  }
  auto last_of_each = std::unique(ids_.rbegin(), ids_.rend(),
                                  [](const IdEntry& a, const IdEntry& b) { return a.id == b.id; });
  ids_.erase(ids_.begin(), last_of_each.base());
  ids_.shrink_to_fit();

  if (ids_.empty()) return;
  const std::int64_t span = std::int64_t{ids_.back().id} + 1;
  use_dense_ = span <= 4 * static_cast<std::int64_t>(ids_.size()) + 4096;
  if (use_dense_) {
    dense_.assign(static_cast<std::size_t>(span), kNoRecord);
    for (const IdEntry& entry : ids_) dense_[entry.id] = entry.index;
  }
}

std::int32_t TaskTable::find_sparse(std::int64_t id) const {
  auto it = std::lower_bound(ids_.begin(), ids_.end(), id,
                             [](const IdEntry& entry, std::int64_t key) { return entry.id < key; });
  return it != ids_.end() && it->id == id ? it->index : kNoRecord;
}

}  // namespace tessivo
