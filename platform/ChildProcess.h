#pragma once

// Child processes, started without a shell by posix_spawn.
//
// The child gets the given descriptors as its standard input and output
// through spawn file actions, and shares the parent's standard error; the
// parent's own standard handles are never changed, so spawning needs no
// process-wide lock. Every other descriptor of the parent is close-on-exec
// (see FileDescriptor.h) and does not reach the child. The child starts with
// no signal blocked and every signal at its default action, whatever the
// parent (or the starting thread) blocks or ignores.
//
// Ended children are reaped: Release hands a child over, and the layer reaps
// it as soon as it has ended (checked without blocking at every Spawn and
// Release), so no zombie processes pile up. Only the library's own children
// are ever waited for.

#include <string>
#include <vector>

namespace kw::platform {

class ChildProcess {
 public:
  // Starts arguments[0] (looked up in PATH when it holds no "/") with the
  // arguments, the parent's environment and working directory. Returns 0 and
  // the process id in *pid, or the errno of the failure (ENOENT for an empty
  // argument list or a program that cannot be found).
  static int Spawn(const std::vector<std::string>& arguments, int standardInput,
                   int standardOutput, int* pid);
  // The caller no longer needs pid: it is reaped once it has ended.
  static void Release(int pid);
  // Waits for pid to end and reaps it; returns its exit status (128 + the
  // signal number when a signal ended it), or -1 when pid is not a child.
  static int Wait(int pid);
  // Reaps pid if it has ended, without waiting: true and its exit status (as
  // Wait gives it) in *status; false while it runs. True with -1 when pid is
  // not a child.
  static bool TryWait(int pid, int* status);
  // Ends pid at once (SIGKILL); returns 0 or the errno of the failure. Wait
  // for it afterwards.
  static int Kill(int pid);
  // Asks pid to end (SIGTERM); returns 0 or the errno of the failure. Wait
  // for it afterwards.
  static int Terminate(int pid);
};

}  // namespace kw::platform
