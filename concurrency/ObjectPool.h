#pragma once

// A fixed set of objects handed out to one user at a time, for use from any
// thread:
//
//   ObjectPool pool(prototype, 4);         // four copies of prototype
//   Serializable* object = nullptr;
//   int index = pool.Acquire(&object);     // waits up to 300 ms for one
//   ... use object ...
//   pool.Release(index);
//
// A counting semaphore (initial and maximum count = the number of objects)
// bounds how many are out; each slot's in-use mark is tested and set under
// that slot's critical section. Callers start their search at a slot chosen
// by their thread id, which spreads them over the pool.
//
// Acquire and Release may be called from any thread. Everything inherited
// from ObjectList (adding, removing, serializing) is for the one thread that
// sets the pool up, before it is shared; objects added later are never handed
// out.

#include <memory>
#include <vector>

#include "concurrency/CriticalSection.h"
#include "concurrency/Semaphore.h"
#include "serialization/ObjectList.h"

namespace kw {

class ObjectPool : public ObjectList {
 public:
  static constexpr uint32_t kAcquireWait = 300;

  // A pool without objects; Acquire fails.
  ObjectPool() = default;
  // count copies of prototype; none (Acquire fails) when count < 1.
  ObjectPool(const Serializable& prototype, int count);
  // Copies of other's objects, all free, with locks of its own.
  ObjectPool(const ObjectPool& other);
  ObjectPool& operator=(const ObjectPool& other) = delete;
  ~ObjectPool() override;
  ObjectPool* Clone() const override { return new ObjectPool(*this); }

  // Hands out a free object through object and returns its index. Fails
  // with NotInitializedException "ObjectPool not initialized." for a pool
  // without objects, ThreadTimeoutException "Timed out waiting for
  // acquisition of semaphore." when none comes free within 300 ms, and
  // ItemNotFoundException "No free objects found in the ObjectPool. Objects
  // not released!" when the count and the marks disagree.
  int Acquire(Serializable** object);
  // Gives the object at index back. Fails with IndexOutOfBoundsException
  // "Position out of array bounds." for an index outside the pool and with
  // InvalidStateException "ObjectPool::Release() was given an object that is
  // not handed out." for a free one.
  void Release(int index);

 private:
  // Scans of every slot one Acquire makes before it gives up; far more than
  // a sound pool ever needs.
  static constexpr int kMaxScanPasses = 1000;

  void MakeLocks();
  bool TryTake(int index);

  std::vector<std::unique_ptr<CriticalSection>> sections_;
  std::unique_ptr<Semaphore> semaphore_;
};

}  // namespace kw
