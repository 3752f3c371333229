#include "schedule/schedule_lines.h"

#include <exception>
#include <optional>

namespace tessivo {

ScheduleLines::ScheduleLines(LineReader& file, std::int32_t n, const ThreadOptions& options)
    : file_(file) {
  // Threads for a large regular file only: lines that will never be read
  // are no reason for them, and a pipe could keep the reading thread waiting
  // after the check has ended.
  const std::optional<std::uint64_t> size = file.size_on_disk();
  if (options.threads && n > 0 && size && *size >= options.threshold) {
    pages_ = std::make_unique<PageSupply>();
    pipeline_ = std::make_unique<ScheduleBatchPipeline>(file.take_source(), options.block);
  }
}

ScheduleLines::~ScheduleLines() {
  if (batch_ != nullptr) pipeline_->give_back(batch_);
}

bool ScheduleLines::next_read(LineRef& ref) {
  const std::string_view text = file_.next_or_empty();
  if (text.empty()) return false;
  ref.check = parse_schedule_line(text, line_);
  ref.fields = &line_;
  ref.number = file_.line_number();
  return true;
}

bool ScheduleLines::next_batched(LineRef& ref) {
  while (batch_ == nullptr || at_ == batch_->count) {
    if (batch_ != nullptr) {
      // Past the batch's lines: what reading met after them, if anything.
      if (batch_->error) std::rethrow_exception(batch_->error);
      if (batch_->last) return false;
      pipeline_->give_back(batch_);
    }
    batch_ = pipeline_->next();
    at_ = 0;
  }
  const ScheduleBatch::Line& line = batch_->lines[at_];
  if (line.text.empty()) return false;
  ref.check = line.check;
  ref.fields = &line.fields;
  ref.number = batch_->first_number + static_cast<std::int64_t>(at_);
  ++at_;
  return true;
}

}  // namespace tessivo
