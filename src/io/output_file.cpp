#include "io/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "io/temporary_files.h"

namespace tessivo {

namespace {

// Symbolic links followed before giving up with ELOOP, as the kernel does.
constexpr int kMaxLinks = 40;

constexpr char kTemporarySuffix[] = ".tmp-XXXXXX";

// The folder part of `path` with its final slash, or "" for a bare name.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Magic links to open files: what they point at is no path to replace.
bool is_magic_link(const std::string& path) {
  return path.starts_with("/proc/") || path.starts_with("/dev/fd/");
}

struct Target {
  std::string path;                // where the file is, through its links
  bool in_place = false;           // a stream or a device: written where it is
  std::optional<mode_t> mode;      // of the regular file there, if any
};

// Where writing `path` lands, or nothing with `error_number` set.
std::optional<Target> find_target(const std::string& path, int& error_number) {
  Target target{path, false, std::nullopt};
  for (int links = 0;; ++links) {
    if (is_magic_link(target.path)) return Target{path, true, std::nullopt};
    struct stat entry {};
    if (::lstat(target.path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) break;
    if (links == kMaxLinks) {
      error_number = ELOOP;
      return std::nullopt;
    }
    std::vector<char> text(PATH_MAX);
    const ssize_t length = ::readlink(target.path.c_str(), text.data(), text.size());
    if (length < 0 || static_cast<std::size_t>(length) >= text.size()) {
      error_number = length < 0 ? errno : ENAMETOOLONG;
      return std::nullopt;
    }
    const std::string destination(text.data(), static_cast<std::size_t>(length));
    target.path = destination.starts_with('/') ? destination : folder_of(target.path) + destination;
  }
  struct stat file {};
  if (::stat(target.path.c_str(), &file) != 0) return target;  // mkstemp tells what is wrong
  if (S_ISDIR(file.st_mode)) {
    error_number = EISDIR;
    return std::nullopt;
  }
  if (!S_ISREG(file.st_mode)) return Target{path, true, std::nullopt};
  // A rename needs only the folder's permission: a file that may not be
  // written is refused, as open(2) would refuse it.
  if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
    error_number = errno;
    return std::nullopt;
  }
  target.mode = file.st_mode & 0777;  // no set-user-ID bit, which a write clears
  return target;
}

// The temporary file's path beside `target`: hidden, named after it, and
// short enough to be a valid name where the target's is.
std::string temporary_template(const std::string& target) {
  std::string name = name_of(target);
  const std::size_t room = NAME_MAX - 1 - (sizeof kTemporarySuffix - 1);
  if (name.size() > room) name.resize(room);
  return folder_of(target) + "." + name + kTemporarySuffix;
}

// The mode open(2) gives a new file: 0666 less the umask. The umask can only
// be read by setting it back and forth; tessivo-report opens its outputs
// before it starts any thread.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Holds SIGINT, SIGTERM and SIGHUP back while a temporary file is created
// and registered, so that none is left between the two.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, signal_number);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

bool OutputFile::open(const std::string& path, std::string& error) {
  discard();
  path_ = path;
  const auto fail = [&](int error_number) {
    error = "cannot write " + path + ": " + std::strerror(error_number);
    return false;
  };
  if (path == "-") {
    fd_ = STDOUT_FILENO;
    owns_fd_ = false;
    report_ = std::make_unique<Report>(fd_);
    return true;
  }
  int error_number = 0;
  const std::optional<Target> target = find_target(path, error_number);
  if (!target) return fail(error_number);
  target_ = target->path;
  if (target->in_place) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) return fail(errno);
    owns_fd_ = true;
    report_ = std::make_unique<Report>(fd_);
    return true;
  }
  mode_ = target->mode ? *target->mode : new_file_mode();
  std::string name = temporary_template(target_);
  {
    const SignalsHeld held;
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) return fail(errno);
    slot_ = register_temporary(name.c_str());
    if (slot_ < 0) {
      ::close(fd_);
      fd_ = -1;
      ::unlink(name.c_str());
      return fail(ENAMETOOLONG);
    }
  }
  owns_fd_ = true;
  temporary_ = std::move(name);
  report_ = std::make_unique<Report>(fd_);
  return true;
}

void OutputFile::finish() {
  report_->flush();
  if (temporary_.empty()) return;
  if (::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0) throw WriteError{errno};
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw WriteError{errno};
}

void OutputFile::commit() {
  if (temporary_.empty()) return;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw WriteError{errno};
  forget_temporary(slot_);
  slot_ = -1;
  temporary_.clear();
}

void OutputFile::discard() {
  if (owns_fd_ && fd_ >= 0) ::close(fd_);
  fd_ = -1;
  owns_fd_ = false;
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  // Forgotten only once removed: a signal in between removes it again, harmlessly.
  forget_temporary(slot_);
  slot_ = -1;
}

}  // namespace tessivo
