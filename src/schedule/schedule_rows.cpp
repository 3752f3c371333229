/*
 * Serves schedule rows held as values through the same LineRef that parsed text lines use. A row
 * cursor and a cursor into the sorted problems advance together, so settle() must have run before
 * reading starts.
 */
#include "schedule/schedule_rows.h"

#include <algorithm>

namespace tessivo {

void ScheduleRows::settle() {
  // unique() drops only adjacent repeats and keeps the first, hence the order by row, then field:
  // (4,3), (1,5), (4,2) becomes (1,5), (4,2).
  std::stable_sort(out_of_range.begin(), out_of_range.end(), [](const OutOfRange& a, const OutOfRange& b) {
    return a.row != b.row ? a.row < b.row : a.field < b.field;
  });
  const auto last = std::unique(out_of_range.begin(), out_of_range.end(),
                                [](const OutOfRange& a, const OutOfRange& b) { return a.row == b.row; });
  out_of_range.erase(last, out_of_range.end());
}

std::unique_ptr<ScheduleRowLines> ScheduleRowLines::again_from(std::int64_t number) const {
  auto again = std::make_unique<ScheduleRowLines>(rows_, read_again_);
  again->row_ = std::max<std::int64_t>(number - 1, 0);
  // Problems of skipped rows must be passed over: next() compares only the entry at problem_, and
  // one left behind would hide all later ones.
  const auto first = std::lower_bound(rows_.out_of_range.begin(), rows_.out_of_range.end(), again->row_,
                                      [](const ScheduleRows::OutOfRange& problem, std::int64_t row) {
                                        return problem.row < row;
                                      });
  again->problem_ = static_cast<std::size_t>(first - rows_.out_of_range.begin());
  return again;
}

bool ScheduleRowLines::next(LineRef& ref) {
  if (row_ >= rows_.size()) return false;
  const std::size_t k = static_cast<std::size_t>(row_);
  ++row_;
  ref.number = row_;
  ref.fields = &line_;
  ref.check = {};
  // There is no text here to stand for the numbers.
  line_.head_text_exact = false;
  line_.processors_text_exact = false;
  line_.processor_ranges.clear();
  line_.processor_count = 0;
  // A row with a value out of range is read as far as a file's line would
  // be: the fields before it.
  std::int64_t bad_field = INT64_MAX;
  if (problem_ < rows_.out_of_range.size() && rows_.out_of_range[problem_].row == row_ - 1) {
    bad_field = rows_.out_of_range[problem_].field;
    ref.check = {FieldProblem::kOutOfRange, bad_field};
    ++problem_;
  }
  // With field 3 bad, id and start are set but finish keeps an earlier value, so check must be
  // consulted first. From field 4 on, all three are set and the ranges stay empty.
  if (bad_field > 1) line_.id = rows_.id[k];
  if (bad_field > 2) line_.start = rows_.start[k];
  if (bad_field > 3) line_.finish = rows_.finish[k];
  if (bad_field != INT64_MAX) return true;
  std::vector<ProcessorRange>& ranges = line_.processor_ranges;
  const std::int64_t begin = rows_.offsets[k];
  const std::int64_t end = rows_.offsets[k + 1];
  const std::span<const std::int32_t> processors = rows_.all_processors();
  for (std::int64_t at = begin; at < end; ++at) {
    append_processor(ranges, processors[static_cast<std::size_t>(at)]);
  }
  line_.processor_count = end - begin;
  return true;
}

}  // namespace tessivo
