#pragma once

// The thread class of the library (the name is kept from its first
// platform). See Thread for the contract and platform/NativeThread.h for how
// termination, suspension and priorities work on Linux.
//
// Destroying a started thread that was not stopped waits for it to end, so
// that its runnable and stop event stay valid while it runs; a thread that
// was stopped (Stop) is let go instead and ends on its own.

#include <cstdint>

#include "concurrency/Thread.h"
#include "platform/NativeThread.h"

namespace kw {

class Exception;

class Win32Thread : public Thread {
 public:
  Win32Thread() = default;
  explicit Win32Thread(Runnable* runnable) : Thread(runnable) {}
  ~Win32Thread() override;

  Thread* NewInstance() const override { return new Win32Thread(); }
  void Release() override { delete this; }

  // Records itself in its runnable, then starts the thread, which runs the
  // runnable's Activate. Fails with InvalidStateException "Unable to create
  // Thread.  Windows reports: " + errno (also for a second Start).
  void Start() override;
  // Stops the thread by force: from now on every wait of it fails, so it
  // unwinds and ends at its next wait; marks it stopped (IsRunning false) and
  // returns at once. Without a thread: InvalidStateException "The thread is
  // not in the appropriate state to be killed...  Thread has not been
  // started."
  void Stop() override;
  // The thread parks at its next wait until resumed. Without a thread:
  // "The thread is not in the appropriate state to be suspended... Thread has
  // not been started." and "... to be resumed...  Thread has not been
  // started." (InvalidStateException).
  void Suspend() override;
  void Resume() override;
  // High: nice of the process - 2 (ignored when raising is not allowed);
  // normal: the process's nice; low: + 2; other values count as normal.
  // Without a thread: InvalidStateException "The thread is not in the
  // appropriate state for priority modification...  Thread has not been
  // started."
  void SetPriority(THREAD_PRIORITY priority) override;
  // Waits up to milliseconds on this thread's stop event and processEnding.
  // Returns on the stop event or the time limit; processEnding throws
  // ThreadException "During a call to Win32Thread::WaitForEvent(), the system
  // has indicated that this thread needs to shut down."; a failed or
  // abandoned wait throws the WAIT_FAILED / WAIT_ABANDONED ThreadExceptions.
  void Sleep(uint32_t milliseconds) override;
  // Waits up to milliseconds on event, this thread's stop event and
  // processEnding. Returns on event; the stop event or processEnding throw the
  // shut-down ThreadException; the time limit throws ThreadTimeoutException
  // "The maximum wait time has been exceeded during a call to
  // Win32Thread::WaitForEvent()."
  void WaitForEvent(const Event& event, uint32_t milliseconds) override;
  // The stop event is unsignalled (an unstarted thread counts as running).
  bool IsRunning() const override;
  void SignalProcessEnding() override;
  // WaitForEvent on other's stop event.
  void WaitForThread(const Thread& other, uint32_t milliseconds) override;
  uint32_t GetThreadId() const override { return handle_.Id(); }

  // A wrapper of the calling thread, owned by the caller.
  static Win32Thread* WrapCurrentThread();
  // Whether failure began (at the end of its chain of causes) as the
  // shut-down ThreadException of a wait.
  static bool IsShutDown(const Exception& failure);

 private:
  // The thread handle; it also holds the thread id.
  platform::NativeThread handle_;
};

}  // namespace kw
