#pragma once

#include <algorithm>
#include <cstdint>

#include "memory/large_tables.h"

namespace tessivo {

// One task record of the task file, with the fields the checks compare against.
struct TaskRecord {
  std::int32_t id;        // job number
  std::int32_t ready;     // ready time: the submit time; no line may start the task earlier
  std::int32_t duration;  // processing time: the run time, the exact length of the task's run
  std::int32_t width;     // processors required: the number of allocated processors
};

// Fields of a record that the checks do not use, kept when asked for: what
// a scheduler and the per-user figures need. -1 where the line has no such
// field, or one that does not begin with a number in the 32-bit range.
struct RecordDetails {
  // Field 9: the time the user asked for; 64 bits, as a Batsim workload's
  // walltime may be far beyond 32 bits (a user's "unlimited" request).
  std::int64_t requested_time = -1;
  std::int32_t user = -1;            // field 12: the user id
  std::int32_t wait = -1;            // field 3: the time the job waited, as the log recorded it
};

// A task id with the record index that it designates.
struct IdEntry {
  std::int32_t id;
  std::int32_t index;
};

// The accepted task records, in file order (their record index), and the
// index from task id to record index. Memory follows the records accepted:
// the index covers only ids that accepted records carry, however large.
class TaskTable {
 public:
  static constexpr std::int32_t kNoRecord = -1;

  // Appends an accepted record; it takes the next record index. Its
  // details are kept when given for every record.
  void accept(const TaskRecord& record, const RecordDetails* details = nullptr);
  // The same, keeping the number of the line it was read from (from 1),
  // for every record (RecordFields::kWithLines).
  void accept(const TaskRecord& record, std::int64_t line) {
    accept(record);
    lines_.push_back(line);
  }
  // Builds the index by id. Called once, after the last record was accepted.
  void build_index();

  std::int32_t size() const { return static_cast<std::int32_t>(records_.size()); }
  const TaskRecord& operator[](std::int32_t index) const { return records_[index]; }

  // The record index of `record`, a record of this table.
  std::int32_t index_of(const TaskRecord& record) const {
    return static_cast<std::int32_t>(&record - &records_[0]);
  }

  // Whether the records' details were kept (see RecordFields).
  bool has_details() const { return !details_.empty() || records_.empty(); }
  // The details of the record at `index`; only where has_details().
  const RecordDetails& details(std::int32_t index) const { return details_[index]; }
  // The line of the file the record at `index` was read from, from 1; only
  // where the lines were kept (RecordFields::kWithLines).
  std::int64_t line(std::int32_t index) const { return lines_[index]; }

  // The record index of the last accepted record that carries `id`, or
  // kNoRecord. Negative ids designate no record.
  std::int32_t find(std::int64_t id) const {
    if (id < 0) return kNoRecord;
    if (use_dense_) return id < static_cast<std::int64_t>(dense_.size()) ? dense_[id] : kNoRecord;
    return find_sparse(id);
  }

  // Calls `visit` with every id up to `last_id` that designates a record, and
  // that record's index, in increasing order of id.
  template <class Visit>
  void for_each_id(std::int64_t last_id, Visit visit) const {
    if (use_dense_) {
      const std::int64_t stop =
          std::min<std::int64_t>(last_id + 1, static_cast<std::int64_t>(dense_.size()));
      for (std::int64_t id = 0; id < stop; ++id) {
        if (dense_[id] != kNoRecord) visit(IdEntry{static_cast<std::int32_t>(id), dense_[id]});
      }
      return;
    }
    for (const IdEntry& entry : ids_) {
      if (entry.id > last_id) break;
      visit(entry);
    }
  }

 private:
  std::int32_t find_sparse(std::int64_t id) const;

  LargeVector<TaskRecord> records_;
  LargeVector<RecordDetails> details_;  // by record index, when kept
  LargeVector<std::int64_t> lines_;     // by record index, when kept
  LargeVector<IdEntry> ids_;  // the ids in order, when they are too sparse for dense_
  // Direct lookup by id, when ids are dense enough for it to stay within a
  // small multiple of the record count.
  LargeVector<std::int32_t> dense_;
  bool use_dense_ = true;
};

}  // namespace tessivo
