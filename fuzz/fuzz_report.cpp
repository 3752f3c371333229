// tessivo-report against tessivo, on a trace and a schedule cut from one
// input as for the target `run`: the two agree on pass or fail, and the
// report's message is tessivo's last message without the white space around
// it. With --all, the first violation and the pass or fail are the same as
// without it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/audit.h"
#include "whole_run.h"

namespace {

tessivo::Audit audit(std::string_view trace, std::string_view schedule, bool all) {
  tessivo::LineReader task_file;
  tessivo::LineReader schedule_file;
  task_file.open_text(trace);
  schedule_file.open_text(schedule);
  tessivo::AuditOptions options;
  options.all = all;
  return tessivo::audit_readers(task_file, schedule_file, "trace", options);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TwoFiles files = split_into_two_files(data, size);
  const Outcome checked = run_tessivo(files);
  const int status = checked.status;

  const tessivo::Audit first = audit(files.trace, files.schedule, false);
  if (first.exit_status() != status) __builtin_trap();
  using tessivo::Verdict;
  if (first.verdict == Verdict::kViolation || first.verdict == Verdict::kError) {
    // tessivo's output ends with the message, and only blanks and line ends
    // around it.
    std::string_view text = checked.report;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.remove_suffix(1);
    if (!first.message || !text.ends_with(*first.message)) __builtin_trap();
    const std::string_view before = text.substr(0, text.size() - first.message->size());
    if (!before.empty() && before.back() != '\n' && before.back() != ' ') __builtin_trap();
  }

  const tessivo::Audit all = audit(files.trace, files.schedule, true);
  if (all.exit_status() != status) __builtin_trap();
  if (first.verdict == Verdict::kViolation) {
    if (all.violations.empty() || all.violations.front().message != *first.message ||
        all.violations.front().line != first.violations.front().line) {
      __builtin_trap();
    }
  }
  return 0;
}
