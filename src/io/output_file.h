#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "io/report.h"

namespace tessivo {

// An output file that replaces its target whole or not at all. The text goes
// to a temporary file in the target's folder (".NAME.tmp-XXXXXX", so the
// rename stays on one file system); finish() and commit() put it in the
// target's place once it is complete. Until then the target is untouched,
// and the temporary file is removed when the OutputFile is destroyed or the
// process is ended by a signal (see remove_temporaries_on_signals()).
//
// "-" is standard output. A FIFO, a device, or a path through /proc or
// /dev/fd (standard output by name) is written in place, as a stream: it
// has nothing to replace.
//
// The target is followed through symbolic links, so a link keeps pointing
// at the file it names. The file gets the mode of the file it replaces, or
// for a new file 0666 less the umask, as open(2) would give.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { discard(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens `path`: creates the temporary file, so that a folder that cannot
  // be written, or a target that cannot be, is found before any work. On
  // failure `error` says why, naming `path`, and nothing is left behind.
  bool open(const std::string& path, std::string& error);

  // Where the text goes; valid after a successful open().
  Report& report() { return *report_; }
  // The path as the user gave it.
  const std::string& path() const { return path_; }

  // Writes out the buffered text, gives the temporary file its final mode,
  // syncs it to the disk and closes it. Throws WriteError.
  void finish();
  // Renames the finished temporary file over the target. Throws WriteError.
  void commit();
  // Removes the temporary file, if any is left: the target stays as it was.
  void discard();

 private:
  std::string path_;
  std::string target_;     // path_ through its symbolic links
  std::string temporary_;  // empty once renamed or removed, or when written in place
  int fd_ = -1;            // owned, except standard output
  bool owns_fd_ = false;
  int slot_ = -1;          // of register_temporary()
  mode_t mode_ = 0;        // the mode the file gets
  std::unique_ptr<Report> report_;
};

}  // namespace tessivo
