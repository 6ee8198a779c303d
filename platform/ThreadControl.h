#pragma once

// The per-thread record of the waitable-object layer (internal to platform/).
//
// Every thread that uses the layer has one ThreadControl: threads started by
// NativeThread get theirs before they run; any other thread gets one on its
// first use of the layer. The record is shared: the thread holds it while it
// runs, and NativeThread handles hold it so that a thread can be suspended,
// asked to terminate or identified after it has ended.
//
// Ownership of mutexes and write locks is recorded here so that a thread that
// ends while owning them hands them on as abandoned (see Ownable).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <vector>

namespace kw::platform {

class ThreadControl;

// An object a thread can own and that is released as abandoned when its owner
// ends still owning it.
class Ownable {
 public:
  virtual ~Ownable() = default;
  // Called on the owner's own thread while it ends: gives up ownership and
  // marks the object abandoned for its next taker.
  virtual void Abandon(ThreadControl& owner) = 0;
};

class ThreadControl : public std::enable_shared_from_this<ThreadControl> {
 public:
  ThreadControl() = default;
  ~ThreadControl();
  ThreadControl(const ThreadControl&) = delete;
  ThreadControl& operator=(const ThreadControl&) = delete;

  // The record of the calling thread, made on first use.
  static ThreadControl& Current();
  static std::shared_ptr<ThreadControl> CurrentShared();
  // Makes control the record of the calling thread (used by a new thread
  // before it runs its body) and stores the thread's id in it.
  static void Install(const std::shared_ptr<ThreadControl>& control);

  // gettid() of the thread; 0 before the thread has run.
  uint32_t Id() const { return id_.load(std::memory_order_acquire); }
  bool TerminationRequested() const {
    return terminationRequested_.load(std::memory_order_acquire);
  }

  // Records an object the calling thread (which must be this record's thread)
  // has come to own, and forgets it again on release. RemoveOwned hands back
  // the record's share so the caller can drop it outside its locks.
  void AddOwned(std::shared_ptr<Ownable> object);
  std::shared_ptr<Ownable> RemoveOwned(const Ownable* object);

  // The descriptor poll-mode waits of this thread sleep on; made on first use.
  // Returns -1 when it cannot be made.
  int WakeDescriptor();

  // Wakes the thread from a wait of the layer. Caller holds the dispatcher
  // lock, or holds a share of the record and read pollWaiting under the lock
  // after the change it reports (see PendingWakes).
  void Wake(bool polling);
  void Wake() { Wake(pollWaiting); }

  // --- guarded by the dispatcher lock (WaitDispatcher) ---
  std::condition_variable wakeCondition;
  bool pollWaiting = false;
  int suspendCount = 0;
  bool parked = false;  // in ParkWhileSuspended

 private:
  friend class NativeThread;
  friend struct ThreadEntry;
  friend struct ThreadExit;

  // Hands every owned object on as abandoned; runs on the ending thread.
  void AbandonOwned();

  std::atomic<uint32_t> id_{0};
  std::atomic<bool> terminationRequested_{false};
  std::atomic<bool> bodyReturned_{false};
  int wakeDescriptor_ = -1;
  std::vector<std::shared_ptr<Ownable>> owned_;
};

// Wakes collected under the dispatcher lock and delivered when this object
// goes away, after the lock is given back, so that a woken thread does not
// run straight into the lock its waker still holds. Declare it before the
// lock guard. The shares keep the records alive until the wakes are out.
class PendingWakes {
 public:
  PendingWakes() = default;
  PendingWakes(const PendingWakes&) = delete;
  PendingWakes& operator=(const PendingWakes&) = delete;
  ~PendingWakes();

  // Dispatcher lock held.
  void Add(ThreadControl& thread);

 private:
  struct Wake {
    std::shared_ptr<ThreadControl> thread;
    bool polling;
  };
  static constexpr size_t kInline = 4;
  Wake inline_[kInline];
  size_t count_ = 0;
  std::vector<Wake> more_;
};

}  // namespace kw::platform
