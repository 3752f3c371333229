#pragma once

namespace tessivo {

// Temporary files that must not outlive an interrupted run. The paths are
// kept in static storage, so that a signal handler can remove them with
// nothing but unlink(2).

// Installs handlers for SIGINT, SIGTERM and SIGHUP that remove the
// registered files, then end the process by the same signal, with its
// default action, so the exit status is the usual one. A signal that is
// ignored (as SIGHUP under nohup) stays ignored. Call it once, before any
// thread is started.
void remove_temporaries_on_signals();

// Registers `path` for removal by the handlers. Returns its slot, or -1
// when the path is too long or every slot is taken.
int register_temporary(const char* path);

// The file of `slot` (from register_temporary) is gone or has its final
// name: the handlers leave it alone from now on. -1 is ignored.
void forget_temporary(int slot);

}  // namespace tessivo
