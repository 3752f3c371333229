#include "task_file/task_table.h"

#include <algorithm>

namespace tessivo {

void TaskTable::accept(const TaskRecord& record, const RecordDetails* details) {
  reserve_once_large(records_);
  records_.push_back(record);
  if (details != nullptr) details_.push_back(*details);
}

void TaskTable::build_index() {
  ids_.clear();
  dense_.clear();
  std::int64_t largest = -1;
  std::int64_t carried = 0;  // records whose id can designate them
  for (const TaskRecord& record : records_) {
    if (record.id < 0) continue;
    largest = std::max<std::int64_t>(largest, record.id);
    ++carried;
  }
  // Ids as dense as real traces have them are looked up directly, in a table
  // that stays within a small multiple of the record count; sparse ones are
  // searched.
  use_dense_ = largest + 1 <= 4 * carried + 4096;
  if (use_dense_) {
    dense_.assign(static_cast<std::size_t>(largest + 1), kNoRecord);
    for (std::int32_t index = 0; index < size(); ++index) {
      if (records_[index].id >= 0) dense_[records_[index].id] = index;  // the last one wins
    }
    return;
  }
  for (std::int32_t index = 0; index < size(); ++index) {
    if (records_[index].id >= 0) ids_.push_back({records_[index].id, index});
  }
  // Sorted by id, and for one id by record index, so that the last entry of a
  // run of equal ids is the last accepted record carrying it.
  std::sort(ids_.begin(), ids_.end(), [](const IdEntry& a, const IdEntry& b) {
    return a.id != b.id ? a.id < b.id : a.index < b.index;
  });
  auto last_of_each = std::unique(ids_.rbegin(), ids_.rend(),
                                  [](const IdEntry& a, const IdEntry& b) { return a.id == b.id; });
  ids_.erase(ids_.begin(), last_of_each.base());
}

std::int32_t TaskTable::find_sparse(std::int64_t id) const {
  auto it = std::lower_bound(ids_.begin(), ids_.end(), id,
                             [](const IdEntry& entry, std::int64_t key) { return entry.id < key; });
  return it != ids_.end() && it->id == id ? it->index : kNoRecord;
}

}  // namespace tessivo
