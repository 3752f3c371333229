#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/output_file.h"
#include "io/report.h"

namespace tessivo {

// Why an output set cannot be opened: an output that names an input or
// another output (a slip on the command line that would replace a trace),
// or one that cannot be created. Either way nothing was written, and the
// programs exit with status 2.
struct OutputProblem {
  enum class Kind : std::uint8_t { kClash, kCannotCreate };
  Kind kind;
  std::string message;  // names the files
};

// A write to an output failed once the work had begun: the output, as
// messages name it ("standard output" for "-"), and the reason.
struct OutputWriteError {
  std::string name;
  int error_number;
};

// The output files of one run. They are checked against the inputs and
// against each other and opened before any work, so that a path that cannot
// be written is told first; each is written to a temporary file beside its
// target; and they replace their targets together, once every one is
// complete, so that a run that fails leaves them all as they were.
class OutputSet {
 public:
  // A file no output may replace: `what` names it in messages ("the task
  // file"). Standard input ("-") is no file an output could replace.
  void add_input(std::string what, std::string path);
  // An output at `path` ("-" is standard output), asked for by `option`
  // ("--json"; empty where no option names it). Returns its index.
  std::size_t add_output(std::string option, std::string path);

  // Refuses an output that names an input or an output before it, then
  // opens every output. On a problem nothing is left behind.
  std::optional<OutputProblem> open();

  std::size_t size() const { return outputs_.size(); }
  Report& report(std::size_t k) { return outputs_[k].file->report(); }
  // How messages name output k: its path, or "standard output".
  std::string name(std::size_t k) const;
  bool to_standard_output(std::size_t k) const { return outputs_[k].path == "-"; }

  // Completes every output, then puts each in its target's place. Throws
  // OutputWriteError naming the output that failed; the targets not yet
  // replaced stay as they were.
  void commit();

 private:
  struct Input {
    std::string what;
    std::string path;
  };
  struct Output {
    std::string option;
    std::string path;
    std::unique_ptr<OutputFile> file;
  };

  std::optional<std::string> clash() const;

  std::vector<Input> inputs_;
  std::vector<Output> outputs_;
};

}  // namespace tessivo
