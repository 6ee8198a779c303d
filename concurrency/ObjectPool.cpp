#include "concurrency/ObjectPool.h"

#include <thread>

#include "concurrency/LockEntry.h"
#include "foundation/Exception.h"
#include "platform/NativeThread.h"

namespace kw {

ObjectPool::ObjectPool(const Serializable& prototype, int count) : ObjectList(count > 0 ? count : 0) {
  for (int i = 0; i < count; ++i) Add(&prototype);
  MakeLocks();
}

ObjectPool::ObjectPool(const ObjectPool& other) : ObjectList(other) {
  for (int i = 0; i < Count(); ++i) SetSlotInUse(i, false);
  MakeLocks();
}

ObjectPool::~ObjectPool() = default;

void ObjectPool::MakeLocks() {
  if (Count() < 1) return;
  sections_.reserve(static_cast<size_t>(Count()));
  for (int i = 0; i < Count(); ++i) sections_.push_back(std::make_unique<CriticalSection>());
  semaphore_ = std::make_unique<Semaphore>(Count(), Count());
}

bool ObjectPool::TryTake(int index) {
  LockEntry<CriticalSection> entry(*sections_[static_cast<size_t>(index)]);
  if (SlotInUse(index)) return false;
  SetSlotInUse(index, true);
  return true;
}

int ObjectPool::Acquire(Serializable** object) {
  if (sections_.empty() || semaphore_ == nullptr) {
    throw NotInitializedException("ObjectPool not initialized.");
  }
  semaphore_->Acquire(kAcquireWait);
  // The count guarantees a free slot, but the free slot may move while one
  // pass looks at the others (released behind the scan, taken ahead of it),
  // so scan again until one is taken. Only a fault in the accounting uses up
  // the passes.
  const int size = static_cast<int>(sections_.size());
  const int offset = static_cast<int>(platform::ThisThread::Id() % static_cast<unsigned>(size));
  for (int pass = 0; pass < kMaxScanPasses; ++pass) {
    for (int step = 0; step < size; ++step) {
      const int index = (offset + step) % size;
      if (TryTake(index)) {
        *object = Get(index);
        return index;
      }
    }
    std::this_thread::yield();
  }
  semaphore_->Release();  // the count taken above belongs to no object
  throw ItemNotFoundException("No free objects found in the ObjectPool. Objects not released!");
}

void ObjectPool::Release(int index) {
  if (index < 0 || index >= static_cast<int>(sections_.size())) {
    throw IndexOutOfBoundsException("Position out of array bounds.");
  }
  {
    LockEntry<CriticalSection> entry(*sections_[static_cast<size_t>(index)]);
    if (!SlotInUse(index)) {
      throw InvalidStateException(
          "ObjectPool::Release() was given an object that is not handed out.");
    }
    SetSlotInUse(index, false);
  }
  semaphore_->Release();
}

}  // namespace kw
