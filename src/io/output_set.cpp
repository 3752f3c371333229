#include "io/output_set.h"

#include "io/file_identity.h"
#include "io/file_messages.h"

namespace tessivo {

void OutputSet::add_input(std::string what, std::string path) {
  if (is_standard_input(path)) return;
  inputs_.push_back({std::move(what), std::move(path)});
}

std::size_t OutputSet::add_output(std::string option, std::string path) {
  outputs_.push_back({std::move(option), std::move(path), std::make_unique<OutputFile>()});
  return outputs_.size() - 1;
}

std::string OutputSet::name(std::size_t k) const {
  return outputs_[k].path == "-" ? std::string("standard output") : outputs_[k].path;
}

std::optional<std::string> OutputSet::clash() const {
  // How a message names an output: by the option that asked for it, then its path.
  const auto named = [](const Output& output) {
    return output.option.empty() ? output.path : output.option + " " + output.path;
  };
  std::vector<std::optional<FileIdentity>> inputs;
  for (const Input& input : inputs_) inputs.push_back(identify(input.path));
  std::vector<std::optional<FileIdentity>> earlier;
  for (const Output& output : outputs_) {
    if (output.path == "-") {
      earlier.push_back(std::nullopt);
      continue;
    }
    const std::optional<FileIdentity> identity = identify(output.path);
    const auto same = [&](const std::optional<FileIdentity>& other) {
      return identity && other && *identity == *other;
    };
    for (std::size_t k = 0; k < inputs_.size(); ++k) {
      if (same(inputs[k])) {
        return named(output) + " would overwrite " + inputs_[k].what + " " + inputs_[k].path;
      }
    }
    for (std::size_t k = 0; k < earlier.size(); ++k) {
      if (same(earlier[k])) {
        return named(outputs_[k]) + " and " + named(output) + " name the same file";
      }
    }
    earlier.push_back(identity);
  }
  return std::nullopt;
}

std::optional<OutputProblem> OutputSet::open() {
  if (std::optional<std::string> message = clash()) {
    return OutputProblem{OutputProblem::Kind::kClash, std::move(*message)};
  }
  for (Output& output : outputs_) {
    std::string error;
    if (!output.file->open(output.path, error)) {
      // The outputs opened before it are removed with the set.
      for (Output& opened : outputs_) opened.file->discard();
      return OutputProblem{OutputProblem::Kind::kCannotCreate, std::move(error)};
    }
  }
  return std::nullopt;
}

void OutputSet::commit() {
  // Every output is complete on the disk before any replaces its target,
  // so that a failure to write one leaves all of them as they were.
  for (std::size_t k = 0; k < outputs_.size(); ++k) {
    try {
      outputs_[k].file->finish();
    } catch (const WriteError& failure) {
      throw OutputWriteError{name(k), failure.error_number};
    }
  }
  for (std::size_t k = 0; k < outputs_.size(); ++k) {
    try {
      outputs_[k].file->commit();
    } catch (const WriteError& failure) {
      throw OutputWriteError{name(k), failure.error_number};
    }
  }
}

}  // namespace tessivo
