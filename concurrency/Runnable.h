#pragma once

// Work that a Thread runs. Thread::Start records itself in the runnable
// (SetThread) and runs Activate on the new thread.
//
// Copying copies the (non-owning) thread pointer.

namespace kw {

class Exception;
class Thread;

class Runnable {
 public:
  Runnable() = default;
  Runnable(const Runnable& other) = default;
  Runnable& operator=(const Runnable& other) = default;
  virtual ~Runnable() = default;

  virtual void Run() = 0;

  // The body of every worker thread, run on it: calls Run and reports what
  // escapes from it through ReportFailure (concurrency/FailureSink.h; the
  // event log once the library is loaded) ("Error ocurred while running a child
  // thread in Runnable::Activate(). Stack trace follows: " + the stack trace,
  // or "Unidentified error ocurred while running a child thread in
  // Runnable::Activate()."), then signals the recorded thread's stop event so
  // that its IsRunning turns false. Never throws. The shut-down
  // ThreadException of a wait, once the thread was asked to stop (its stop
  // event signalled), is how a stopped worker ends: it is not reported. When
  // the thread was stopped by force (Thread::Stop) in the meantime, it
  // returns without touching this object, which its owner may have
  // destroyed.
  void Activate();
  // Records the thread that runs this runnable (not owned).
  void SetThread(Thread* thread) { thread_ = thread; }
  Thread* GetThread() const { return thread_; }

 protected:
  Thread* thread_ = nullptr;

 private:
  bool StoppedAsAsked(const Exception& failure) const;
};

}  // namespace kw
