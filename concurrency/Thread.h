#pragma once

// The thread abstraction of the library. A Thread runs a Runnable on an
// operating-system thread of its own; Win32Thread is the one implementation.
//
//   ThreadPointer worker(Thread::NewThread(&job));
//   worker->Start();                       // runs job.Activate() -> job.Run()
//   worker->WaitForThread(*other, 1000);   // throws on timeout or shut-down
//
// Every thread has a stop event: signalled when its runnable returns or when
// it is asked to stop. It is manual-reset, so a stop request stays visible to
// every later wait and IsRunning until the thread is gone. Sleep and
// WaitForEvent also wake on the process-wide processEnding event, an
// auto-reset event: each signal releases one waiting thread with a
// ThreadException.
//
// How Stop (termination) and Suspend/Resume work on Linux is described in
// platform/NativeThread.h: both are cooperative and take effect at the
// thread's next wait (Sleep, WaitForEvent, WaitForThread and the other waits
// of the synchronisation objects).
//
// A Thread object is used by the thread that controls it; Sleep,
// WaitForEvent and WaitForThread may be called by any thread and wait on this
// object's stop event.

#include <cstdint>
#include <memory>

#include "concurrency/Event.h"

namespace kw {

class Exception;
class Runnable;

enum THREAD_PRIORITY { PRIORITY_HIGH = 0, PRIORITY_NORMAL = 1, PRIORITY_LOW = 2 };

class Thread {
 public:
  Thread() = default;
  explicit Thread(Runnable* runnable) : runnable_(runnable) {}
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  virtual ~Thread() = default;

  // A new, unstarted thread of the same kind (owned by the caller).
  virtual Thread* NewInstance() const = 0;
  // Destroys this object.
  virtual void Release() = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  virtual void SetPriority(THREAD_PRIORITY priority) = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
  virtual void WaitForEvent(const Event& event, uint32_t milliseconds) = 0;
  virtual bool IsRunning() const = 0;
  virtual void SignalProcessEnding() = 0;
  virtual void WaitForThread(const Thread& other, uint32_t milliseconds) = 0;
  virtual uint32_t GetThreadId() const = 0;

  // Each returns a new object owned by the caller: an unstarted thread, one
  // bound to runnable, or a wrapper of the calling thread (with a stop event
  // of its own that nothing else holds).
  static Thread* NewThread();
  static Thread* NewThread(Runnable* runnable);
  static Thread* CurrentThread();
  // Whether failure began as the ThreadException of a wait ended by a
  // shut-down request (the stop event or processEnding), however many
  // wrappers were put around it on the way.
  static bool IsShutDown(const Exception& failure);

  // This thread's stop event (signalled by Runnable::Activate at the end and
  // by a job that stops its worker).
  Event& GetStopEvent() { return stopEvent_; }
  const Event& GetStopEvent() const { return stopEvent_; }
  Runnable* GetRunnable() const { return runnable_; }

  // The process-wide event that asks waiting threads to shut down; lives
  // until the process ends.
  static Event& processEnding;

 protected:
  Event stopEvent_{EVENT_MANUAL_RESET};
  Runnable* runnable_ = nullptr;
};

// Deleter for owning pointers to threads: calls Release.
struct ThreadReleaser {
  void operator()(Thread* thread) const {
    if (thread != nullptr) thread->Release();
  }
};

// An owning pointer to a thread, released when it goes away.
using ThreadPointer = std::unique_ptr<Thread, ThreadReleaser>;

}  // namespace kw
