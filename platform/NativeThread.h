#pragma once

// Threads of the library: creation, identity, priority, suspension and
// termination, as the waitable-object layer sees them.
//
//   NativeThread worker;
//   if (int error = worker.Start([] { ... }); error != 0) { ... }  // errno
//   uint32_t id = worker.Id();                                     // gettid()
//   worker.Join();
//
// Linux cannot safely stop or kill a single thread of a running process from
// outside (pthread_cancel and pthread_kill can leave the heap, locks and the
// C++ runtime broken), so suspension and termination are cooperative and
// happen at the waits of the layer (WaitForObjects and everything built on
// it: events, semaphores, mutexes, change notifications, the thread classes'
// Sleep and WaitForEvent):
//
// - Suspend raises the thread's suspend count. The thread parks in its next
//   wait and stays parked, taking nothing, until Resume brings the count back
//   to 0. A thread that suspends itself parks at once. A thread busy outside
//   the layer runs on until its next wait.
// - Terminate marks the thread, wakes it from any wait of the layer and
//   detaches it. From then on every wait of that thread fails at once with
//   WAIT_FAILED / ECANCELED (the thread classes turn that into a
//   ThreadException), so the thread unwinds at its next wait and ends on its
//   own; a thread busy outside the layer ends when it gets there or returns.
//   Terminate returns at once and never waits for the thread. Mutexes the
//   thread still owns when it ends are handed on as abandoned. Code that may
//   run on after its owner gave up on it checks ThisThread::
//   TerminationRequested() before touching memory the owner may have freed.
// - Priority is the thread's nice value, set per thread (setpriority on the
//   thread id).
//
// A NativeThread is a handle: moving it moves the duty to join. All members
// may be called from any thread; Start, Join and Detach not concurrently on
// one handle.

#include <cstdint>
#include <functional>
#include <memory>

namespace kw::platform {

class ThreadControl;

class NativeThread {
 public:
  NativeThread() = default;
  // Joins a thread that is neither detached, terminated nor the calling one.
  ~NativeThread();
  NativeThread(NativeThread&& other) noexcept;
  NativeThread& operator=(NativeThread&& other) noexcept;
  NativeThread(const NativeThread&) = delete;
  NativeThread& operator=(const NativeThread&) = delete;

  // Runs body on a new thread with the default stack size. Anything body
  // throws is swallowed. Returns 0 (Id() is then known) or the errno of the
  // failure; EBUSY when this handle already holds a thread.
  int Start(std::function<void()> body);
  // A handle of the calling thread; it never joins or detaches.
  static NativeThread Current();

  bool IsValid() const { return control_ != nullptr; }
  bool IsCurrent() const;
  // gettid() of the thread; 0 without a thread.
  uint32_t Id() const;

  // Suspend and Resume return the suspend count before the call, or -1
  // without a thread.
  int Suspend();
  int Resume();
  // Whether the thread is parked because it is suspended (in a wait, or in
  // its own Suspend). Lets a test know the thread has stopped; false
  // without a thread.
  bool IsParked() const;
  // Sets the nice value; returns 0 or errno (EACCES/EPERM: not allowed).
  int SetNice(int nice);
  // The nice value, or 0 when it cannot be read.
  int Nice() const;
  // The nice value of the process (its main thread), the base that thread
  // priorities are set relative to.
  static int ProcessNice();
  // See the header comment. Without a thread, does nothing.
  void Terminate();
  bool TerminationRequested() const;
  // Whether the thread's body has returned.
  bool HasFinished() const;

  void Join();
  void Detach();

 private:
  std::shared_ptr<ThreadControl> control_;
  unsigned long native_ = 0;  // pthread_t
  bool joinable_ = false;
};

namespace ThisThread {
uint32_t Id();
bool TerminationRequested();
}  // namespace ThisThread

}  // namespace kw::platform
