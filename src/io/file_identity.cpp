/*
 * Turns a path into a key that is equal for two paths to one file; stat follows symbolic links, so
 * a link matches its target.
 */
#include "io/file_identity.h"

#include <sys/stat.h>

namespace tessivo {

std::optional<FileIdentity> identify(const std::string& path) {
  struct stat file {};
  if (::stat(path.c_str(), &file) == 0) {
    if (!S_ISREG(file.st_mode)) return std::nullopt;
    return FileIdentity{file.st_dev, file.st_ino, {}};
  }
  const std::size_t slash = path.rfind('/');
  // The slash stays with the folder, so "/new" looks up "/", not an empty path.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (::stat(folder.c_str(), &file) == 0) return FileIdentity{file.st_dev, file.st_ino, name};
  return FileIdentity{0, 0, path};
}

}  // namespace tessivo
