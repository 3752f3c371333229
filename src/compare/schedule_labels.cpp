#include "compare/schedule_labels.h"

#include <algorithm>
#include <map>

#include "io/byte_source.h"
#include "io/file_messages.h"

namespace tessivo {

namespace {

// The parts of `path` between slashes, the empty ones and "." left out,
// with the compression suffix taken off the last.
std::vector<std::string> parts_of(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    const std::string part = path.substr(at, slash - at);
    if (!part.empty() && part != ".") parts.push_back(part);
    at = slash + 1;
  }
  if (parts.empty()) parts.push_back(path);
  std::string& name = parts.back();
  name.resize(without_compression_suffix(name).size());
  return parts;
}

// The last `depth` parts, joined by slashes.
std::string last_parts(const std::vector<std::string>& parts, std::size_t depth) {
  std::string label;
  for (std::size_t k = parts.size() - std::min(depth, parts.size()); k < parts.size(); ++k) {
    if (!label.empty()) label += '/';
    label += parts[k];
  }
  return label;
}

}  // namespace

std::vector<std::string> schedule_labels(std::span<const std::string> paths) {
  std::vector<std::vector<std::string>> parts;
  for (const std::string& path : paths) {
    parts.push_back(parts_of(display_name(path)));
  }
  std::vector<std::size_t> depth(paths.size(), 1);
  std::vector<std::string> labels(paths.size());
  // Longer names for the labels that collide, until none does or the
  // colliding ones have no more folders to show.
  for (bool grown = true; grown;) {
    grown = false;
    std::map<std::string, std::vector<std::size_t>> holders;
    for (std::size_t k = 0; k < paths.size(); ++k) {
      labels[k] = last_parts(parts[k], depth[k]);
      holders[labels[k]].push_back(k);
    }
    for (const auto& [label, ks] : holders) {
      for (const std::size_t k : ks) {
        // Only a path that differs from another of the same label can be
        // told apart by more of it.
        const bool differs = std::any_of(ks.begin(), ks.end(), [&](std::size_t j) { return parts[j] != parts[k]; });
        if (differs && depth[k] < parts[k].size()) {
          ++depth[k];
          grown = true;
        }
      }
    }
  }
  // What still collides is the same path given again.
  std::map<std::string, int> seen;
  for (std::string& label : labels) {
    const int times = ++seen[label];
    if (times > 1) label += " (" + std::to_string(times) + ")";
  }
  return labels;
}

}  // namespace tessivo
