/*
 * Turns a ReadError, or just a file's name, into the message a user sees. One template chooses the
 * wording by whether the path is standard input and then by the error's kind; the reporting
 * functions add a line end to it, while the string version returns it bare.
 */
#include "io/file_messages.h"

#include "io/string_output.h"

namespace tessivo {

namespace {

// A template so that a Report and an in-memory StringOutput get identical wording. It writes no
// line end; callers add what they need.
template <TextOutput Out>
void write_read_error_text(Out& out, const ReadError& error) {
  if (is_standard_input(error.path)) {
    switch (error.kind) {
      case ReadError::Kind::kUnreadable:
        out << "standard input cannot be read";
        break;
      case ReadError::Kind::kCorrupt:
        out << "standard input: compressed data is corrupt or truncated";
        break;
      case ReadError::Kind::kNoSupport:
        out << "standard input is compressed with " << error.format
            << ", which this build of tessivo cannot read";
        break;
      case ReadError::Kind::kChanged:  // standard input is never read again
        out << "standard input changed while it was read";
        break;
    }
    return;
  }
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
    case ReadError::Kind::kChanged:
      out << "file " << error.path << " changed while it was read";
      break;
  }
}

}  // namespace

std::string display_name(std::string_view path) {
  return is_standard_input(path) ? "standard input" : std::string(path);
}

void report_unreadable(Report& out, std::string_view name) {
  // Only the path is given, so the kind keeps its default, kUnreadable, and the message matches
  // that of a file which failed while being read, space before the line end included.
  report_read_error(out, ReadError{std::string(name)});
}

void report_read_error(Report& out, const ReadError& error) {
  write_read_error_text(out, error);
  // The message of a file that cannot be read keeps a space before its end.
  out << (error.kind == ReadError::Kind::kUnreadable ? " \n" : "\n");
}

std::string read_error_text(const ReadError& error) {
  return string_of([&](StringOutput& out) { write_read_error_text(out, error); });
}

}  // namespace tessivo
