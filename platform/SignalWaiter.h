#pragma once

// Signal handling for a program that takes signals on one thread of its own.
// The signals are blocked in the calling thread before any other thread is
// started (threads inherit the mask), so the system delivers them to nobody
// but the waiting thread, which calls a handler with each signal's number.
//
//   BlockSignals({SIGTERM, SIGINT, SIGHUP});   // first thing in main
//   IgnoreSignal(SIGPIPE);
//   SignalWaiter waiter({SIGTERM, SIGINT, SIGHUP}, [](int s) { ... });

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace kw::platform {

// Blocks signals (and the waiter's own wake-up signal) in the calling thread.
// Returns 0 or errno.
int BlockSignals(const std::vector<int>& signals);
// Sets the disposition of signal to ignore. Returns 0 or errno.
int IgnoreSignal(int signal);
// Waits at most milliseconds (0: not at all) for one of signals, blocked
// beforehand with BlockSignals, and takes it: returns its number, or 0 when
// none came. For a program that takes its signals between steps of its own
// instead of on a thread.
int TakeSignal(const std::vector<int>& signals, long milliseconds);
// Sends signal to the calling process. Returns 0 or errno.
int RaiseInProcess(int signal);
// Sends signal to the process pid. Returns 0 or errno.
int SignalProcess(long pid, int signal);
// The usual name of a signal without the "SIG" prefix ("TERM"); its number
// in decimal for one without a name.
const char* SignalName(int signal);

// A thread that waits for the given signals (blocked beforehand with
// BlockSignals) and calls handler with each on that thread. The handler must
// not destroy the waiter. Stop (or destruction) ends the thread.
class SignalWaiter {
 public:
  SignalWaiter(std::vector<int> signals, std::function<void(int)> handler);
  SignalWaiter(const SignalWaiter&) = delete;
  SignalWaiter& operator=(const SignalWaiter&) = delete;
  ~SignalWaiter();

  // Ends the waiting thread and waits for it; signals that arrive later stay
  // pending. Not from the handler.
  void Stop();

 private:
  void Wait();

  std::vector<int> signals_;
  std::function<void(int)> handler_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace kw::platform
