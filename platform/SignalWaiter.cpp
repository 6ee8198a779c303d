/*
 * Blocks the chosen signals and takes them synchronously, so no asynchronous handler runs. They
 * are taken either on the SignalWaiter's own thread with sigwaitinfo or between the caller's steps
 * with TakeSignal. The waiter's set always includes kWakeSignal, which Stop sends to that thread
 * after setting stopping_ to end its loop.
 */
#include "platform/SignalWaiter.h"

#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kw::platform {
namespace {

// Wakes the waiting thread when it is to end; a stray one from outside is
// ignored.
constexpr int kWakeSignal = SIGUSR2;

sigset_t MakeSet(const std::vector<int>& signals) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : signals) sigaddset(&set, signal);
  sigaddset(&set, kWakeSignal);
  return set;
}

}  // namespace

int BlockSignals(const std::vector<int>& signals) {
  sigset_t set = MakeSet(signals);
  // pthread_sigmask returns the error number itself rather than setting errno.
  return pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int IgnoreSignal(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  return sigaction(signal, &action, nullptr) == 0 ? 0 : errno;
}

int TakeSignal(const std::vector<int>& signals, long milliseconds) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : signals) sigaddset(&set, signal);
  // A negative wait counts as 0. For example, 1500 ms becomes 1 s and 500000000 ns.
  const long wait = milliseconds > 0 ? milliseconds : 0;
  const timespec timeout{wait / 1000, (wait % 1000) * 1000000};
  // A signal of another kind that is handled interrupts the wait: none came.
  const int taken = sigtimedwait(&set, nullptr, &timeout);
  // sigtimedwait returns -1 on timeout or interruption, and both are reported as 0.
  return taken > 0 ? taken : 0;
}

int RaiseInProcess(int signal) { return kill(getpid(), signal) == 0 ? 0 : errno; }

int SignalProcess(long pid, int signal) {
  return kill(static_cast<pid_t>(pid), signal) == 0 ? 0 : errno;
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGTERM: return "TERM";
    case SIGINT: return "INT";
    case SIGHUP: return "HUP";
    case SIGQUIT: return "QUIT";
    case SIGPIPE: return "PIPE";
    case SIGUSR1: return "USR1";
    case SIGUSR2: return "USR2";
    default: return sigabbrev_np(signal) != nullptr ? sigabbrev_np(signal) : "?";
  }
}

SignalWaiter::SignalWaiter(std::vector<int> signals, std::function<void(int)> handler)
    : signals_(std::move(signals)), handler_(std::move(handler)) {
  // The thread is started in the body, after signals_ and handler_ are already set.
  thread_ = std::thread([this] { Wait(); });
}

SignalWaiter::~SignalWaiter() { Stop(); }

void SignalWaiter::Stop() {
  // A thread already joined is no longer joinable, so a second Stop, or the destructor after Stop,
  // returns here.
  if (!thread_.joinable()) return;
  // Set before the wake signal is sent, so the loop sees it as soon as sigwaitinfo returns.
  stopping_ = true;
  pthread_kill(thread_.native_handle(), kWakeSignal);
  thread_.join();
}

void SignalWaiter::Wait() {
  const sigset_t set = MakeSet(signals_);
  // The set is blocked here too, whatever the starting thread did.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  while (!stopping_) {
    siginfo_t info;
    const int signal = sigwaitinfo(&set, &info);
    if (signal < 0) continue;  // EINTR
    // The wake signal never reaches the handler; while stopping_ is unset the wait simply resumes.
    if (signal == kWakeSignal) continue;
    handler_(signal);
  }
}

}  // namespace kw::platform
