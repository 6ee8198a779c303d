#pragma once

// The program's exit codes.

namespace kw::agent {

enum ExitCode : int {
  kExitStopped = 0,        // stopped as asked; status: an agent runs
  kExitFailure = 1,        // home unusable or locked, tree failed, cycle failed, report not written
  kExitUsage = 2,          // usage or configuration error
  kExitNotRunning = 3,     // status: no agent runs on that home
  kExitRestart = 255,      // the daily scheduled restart
  kExitSignalBase = 128,   // + the signal's number: a second signal during a stop
};

}  // namespace kw::agent
