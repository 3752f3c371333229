/*
 * Yields parsed schedule lines, first read and parsed on the caller's thread, then, once the bytes
 * read reach the threshold, taken from a pipeline's batches. The switch happens once, between two
 * lines: the reader's unread rest moves into the pipeline and line numbering carries on. From then
 * on one batch at a time is held and given back when its lines are used up.
 */
#include "schedule/schedule_lines.h"

#include <cstdlib>
#include <exception>
#include <string_view>
#include <optional>

namespace tessivo {

namespace {

ThreadOptions threads_from_environment() {
  ThreadOptions options;
  const char* threads = std::getenv("TESSIVO_THREADS");
  if (threads == nullptr) return options;
  const std::string_view value = threads;
  if (value == "1") options.threads = false;
  // A threshold of 0 is already met with no byte read, so the first next() switches to the
  // threads.
  if (value == "always" || value == "unavailable") options.threshold = 0;
  if (value == "unavailable") options.threads_unavailable = true;
  return options;
}

}  // namespace

ThreadOptions thread_options_from_environment() {
  ThreadOptions options = threads_from_environment();
  const char* order = std::getenv("TESSIVO_ORDER");
  if (order != nullptr && std::string_view(order) == "as-read") options.read_again = false;
  return options;
}

ScheduleLines::ScheduleLines(std::unique_ptr<LineReader> file, std::int32_t n, const ThreadOptions& options)
    : ScheduleLines(*file, n, options) {
  // file_ already refers to the reader; moving the pointer leaves the reader where it is, so the
  // reference holds.
  owned_ = std::move(file);
}

std::unique_ptr<ScheduleLines> ScheduleLines::again_from(std::int64_t number) const {
  auto file = std::make_unique<LineReader>();
  if (!file_.open_again(*file)) throw ReadError{file_.path(), ReadError::Kind::kChanged};
  std::string_view line;
  // Stops with line `number` next: for 5, four lines are skipped; for 1 or less, none.
  while (file->line_number() + 1 < number && file->next(line)) {
  }
  // A file large enough for the threads had them, or was about to: the
  // second reading starts with them.
  ThreadOptions options = options_;
  if (threshold_ != UINT64_MAX && file->size_on_disk().value_or(0) >= options.threshold) options.threshold = 0;
  return std::make_unique<ScheduleLines>(std::move(file), n_, options);
}

ScheduleLines::ScheduleLines(LineReader& file, std::int32_t n, const ThreadOptions& options)
    : file_(file),
      n_(n),
      options_(options),
      read_again_(options.read_again),
      block_(options.block),
      threshold_(UINT64_MAX),
      threads_unavailable_(options.threads_unavailable),
      pages_(PageSupply::kAhead, options.threads_unavailable) {
  // Threads for a regular file only (not a pipe), and only if lines will be
  // read.
  if (options.threads && n > 0 && file.size_on_disk()) threshold_ = options.threshold;
}

ScheduleLines::~ScheduleLines() {
  // Runs before the members are destroyed, while the pipeline still exists to take the batch.
  if (batch_ != nullptr) pipeline_->give_back(batch_);
}

void ScheduleLines::start_threads() {
  const std::int64_t next_number = file_.line_number() + 1;
  LineReader::Rest rest = file_.hand_over();
  pipeline_ = std::make_unique<ScheduleBatchPipeline>(
      ScheduleBatchReader(std::move(rest.source), block_, std::move(rest.unread), next_number),
      threads_unavailable_);
  if (pages_wanted_) pages_.start();
}

bool ScheduleLines::next_batched(LineRef& ref) {
  // A loop, since a batch may hold no lines and only an error or the end.
  while (batch_ == nullptr || at_ == batch_->count) {
    if (batch_ != nullptr) {
      // Past the batch's lines: what reading met after them, if anything.
      if (batch_->error) std::rethrow_exception(batch_->error);
      if (batch_->last) return false;
      pipeline_->give_back(batch_);
      batch_ = nullptr;  // so that it is not given back again if next() throws
    }
    batch_ = pipeline_->next();
    at_ = 0;
  }
  const ScheduleBatch::Line& line = batch_->lines[at_];
  // at_ stays put, so further calls return false too.
  if (line.text.empty()) return false;
  if (batch_->parsed) {
    ref.check = line.check;
    ref.fields = &line.fields;
  } else {
    ref.check = parse_schedule_line(line.text, line_);
    ref.fields = &line_;
  }
  ref.number = batch_->first_number + static_cast<std::int64_t>(at_);
  ++at_;
  return true;
}

}  // namespace tessivo
