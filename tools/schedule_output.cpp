/*
 * Writes schedules as text lines to a file, either directly or after holding them in memory to
 * reorder them. OutputFile owns the descriptor and sends all output through one Report on it,
 * turning stream failures into OutputError with the path. ScheduleStore collects lines through
 * add(), then write() orders a list of indices and passes each line to schedule_line(). The caller
 * must still call close() on the file afterwards, since that is where the last flush is checked
 * and the size recorded.
 */
#include "schedule_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>

#include "random.h"

namespace tessivo::tools {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) throw OutputError{path_, errno};
  out_ = std::make_unique<Report>(fd_);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

template <class Write>
void OutputFile::guarded(Write write) {
  try {
    write(*out_);
  } catch (const WriteError& error) {
    // WriteError supplies the error number; the path is added here so that the caller can tell
    // which file failed.
    throw OutputError{path_, error.error_number};
  }
}

void OutputFile::text(std::string_view text) {
  guarded([&](Report& out) { out << text; });
}

void OutputFile::number(std::int64_t value) {
  guarded([&](Report& out) { out << value; });
}

void OutputFile::schedule_line(std::int32_t id, std::int64_t start, std::int64_t finish,
                               std::span<const std::int32_t> processors) {
  guarded([&](Report& out) {
    out << id << ' ' << start << ' ' << finish;
    for (const std::int32_t p : processors) out << ' ' << p;
    out << '\n';
  });
}

void OutputFile::close() {
  guarded([](Report& out) { out.flush(); });
  // The offset equals the file size because the file was truncated on opening and written in
  // sequence. It must be read after the flush and before the descriptor is closed.
  written_ = ::lseek(fd_, 0, SEEK_CUR);
  const int fd = fd_;
  // Cleared before closing, so that the destructor does not close the same number again if the
  // throw below happens.
  fd_ = -1;
  if (::close(fd) != 0) throw OutputError{path_, errno};
}

std::optional<LineOrder> parse_line_order(std::string_view word) {
  if (word == "time") return LineOrder::kTime;
  if (word == "id") return LineOrder::kId;
  if (word == "random") return LineOrder::kRandom;
  return std::nullopt;
}

void ScheduleStore::reserve(std::size_t lines, std::size_t assignments) {
  // `assignments` is the sum of the processor counts over all lines, not the size of the machine.
  lines_.reserve(lines);
  processors_.reserve(assignments);
}

void ScheduleStore::add(std::int32_t id, std::int32_t start, std::int32_t finish,
                        std::span<const std::int32_t> processors) {
  // The offset is the length of processors_ before this line's list is appended, so this must
  // precede the insert: lists of 3 and 2 processors get offsets 0 and 3.
  lines_.push_back(Line{id, start, finish, static_cast<std::int32_t>(processors.size()),
                        processors_.size()});
  processors_.insert(processors_.end(), processors.begin(), processors.end());
}

void ScheduleStore::write(OutputFile& out, LineOrder order, std::uint64_t seed) const {
  // Sorting indices leaves the stored lines untouched, so one store can be written in several
  // orders. The indices are 32 bits wide, which bounds the number of lines.
  std::vector<std::uint32_t> lines(lines_.size());
  std::iota(lines.begin(), lines.end(), 0u);
  switch (order) {
    case LineOrder::kTime:
      // The indices start in the order of add(), and a stable sort keeps that order among equal
      // start times.
      std::stable_sort(lines.begin(), lines.end(), [this](std::uint32_t a, std::uint32_t b) {
        return lines_[a].start < lines_[b].start;
      });
      break;
    case LineOrder::kId:
      std::sort(lines.begin(), lines.end(),
                [this](std::uint32_t a, std::uint32_t b) { return lines_[a].id < lines_[b].id; });
      break;
    case LineOrder::kRandom: {
      Random random(seed ^ 0x5eed0f11e5ULL);  // apart from the draws that made the trace
      // Fisher-Yates shuffle from the back: with 3 lines, slot 2 swaps with one of 0..2, then slot
      // 1 with one of 0..1. Zero or one line draws nothing.
      for (std::size_t i = lines.size(); i > 1; --i) {
        std::swap(lines[i - 1], lines[random.below(i)]);
      }
      break;
    }
  }
  for (const std::uint32_t index : lines) {
    const Line& line = lines_[index];
    out.schedule_line(line.id, line.start, line.finish,
                      std::span<const std::int32_t>(processors_.data() + line.offset,
                                                    static_cast<std::size_t>(line.count)));
  }
}

}  // namespace tessivo::tools
