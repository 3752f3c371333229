"""How the sweep writes its files: each beside its target, then renamed over
it once whole, so that none is ever left half-written."""

import fcntl
import hashlib
import os
import tempfile

# The mode a new file gets: what the process's umask leaves of rw-rw-rw-.
_UMASK = os.umask(0)
os.umask(_UMASK)
_NEW_FILE_MODE = 0o666 & ~_UMASK


def replace_file(path, data):
    """Writes `data` (bytes) to `path`: into a temporary file in its
    folder, synced, then renamed over it."""
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    handle, temporary = tempfile.mkstemp(prefix="." + os.path.basename(path) + ".", suffix=".part", dir=folder)
    try:
        # The file keeps the mode it has, or gets a new file's.
        try:
            mode = os.stat(path).st_mode & 0o7777
        except OSError:
            mode = _NEW_FILE_MODE
        os.fchmod(handle, mode)
        with os.fdopen(handle, "wb") as file:
            file.write(data)
            file.flush()
            os.fsync(file.fileno())
        os.replace(temporary, path)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise
    try:
        directory = os.open(folder, os.O_RDONLY)
    except OSError:
        return
    try:
        os.fsync(directory)
    except OSError:
        pass
    finally:
        os.close(directory)


def same_file(a, b):
    """Whether the paths `a` and `b` name one file (or would)."""
    try:
        return os.path.samefile(a, b)
    except OSError:
        return os.path.realpath(a) == os.path.realpath(b)


def inside(path, folder):
    """Whether `path` lies in `folder`, however either is written."""
    path = os.path.realpath(path)
    folder = os.path.realpath(folder)
    return os.path.commonpath([path, folder]) == folder


def sha256_of_file(path):
    """The SHA-256 of the file at `path`, in hex; empty when it cannot be
    read."""
    digest = hashlib.sha256()
    try:
        with open(path, "rb") as file:
            for block in iter(lambda: file.read(1 << 20), b""):
                digest.update(block)
    except OSError:
        return ""
    return digest.hexdigest()


class FolderLock:
    """Holds `folder`/.lock, so that two sweeps never write one folder at
    once; raises BlockingIOError when another holds it."""

    def __init__(self, folder):
        self._file = open(os.path.join(folder, ".lock"), "a")
        try:
            fcntl.flock(self._file, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            self._file.close()
            raise

    def release(self):
        fcntl.flock(self._file, fcntl.LOCK_UN)
        self._file.close()
