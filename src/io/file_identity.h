#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace tessivo {

// What a path names, to tell whether two paths are one file: an existing
// regular file by its device and inode; a path where no file is yet by its
// folder's device and inode and its name, or by its text when the folder
// cannot be looked up either. Folders, devices and FIFOs are not compared:
// writing to them replaces nothing (and opening a folder fails anyway).
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;  // empty for an existing file

  bool operator==(const FileIdentity&) const = default;
};

// The identity of `path`, or nothing for what is not compared.
std::optional<FileIdentity> identify(const std::string& path);

}  // namespace tessivo
