#include "io/file_messages.h"

namespace tessivo {

namespace {

void write_read_error_text(Report& out, const ReadError& error) {
  switch (error.kind) {
    case ReadError::Kind::kUnreadable:
      out << "file " << error.path << " does not exist";
      break;
    case ReadError::Kind::kCorrupt:
      out << "file " << error.path << ": compressed data is corrupt or truncated";
      break;
    case ReadError::Kind::kNoSupport:
      out << "file " << error.path << " is compressed with " << error.format
          << ", which this build of tessivo cannot read";
      break;
  }
}

}  // namespace

void report_unreadable(Report& out, std::string_view name) {
  report_read_error(out, ReadError{std::string(name)});
}

void report_read_error(Report& out, const ReadError& error) {
  write_read_error_text(out, error);
  // The message of a file that cannot be read keeps a space before its end.
  out << (error.kind == ReadError::Kind::kUnreadable ? " \n" : "\n");
}

std::string read_error_text(const ReadError& error) {
  return written_text([&](Report& out) { write_read_error_text(out, error); });
}

}  // namespace tessivo
