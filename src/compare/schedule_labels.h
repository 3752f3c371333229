#pragma once

#include <span>
#include <string>
#include <vector>

namespace tessivo {

// The names of the schedules of a comparison, from their paths: each file's
// name without its folders and without a compression suffix (.gz, .zst,
// .zstd), with as many of its folders in front as it takes to tell it from
// the others; a path given twice gets " (2)", " (3)", ... after the first.
// "-" is "standard input".
std::vector<std::string> schedule_labels(std::span<const std::string> paths);

}  // namespace tessivo
