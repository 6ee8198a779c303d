/*
 * Gives each thread a shared ThreadControl record. A thread_local pointer finds it quickly, and a
 * pthread key value holds the thread's share, so the key's destructor can hand owned objects on as
 * abandoned when the thread ends. Current makes a record lazily and Install attaches one made
 * elsewhere; both go through Attach. Wakes go to the eventfd for poll-mode waits, or to the
 * condition variable otherwise.
 */
#include "platform/ThreadControl.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/Interrupted.h"
#include "platform/WaitDispatcher.h"

namespace kw::platform {

namespace {

// What the thread-exit key holds: the thread's share of its record.
struct KeyValue {
  std::shared_ptr<ThreadControl> control;
};

thread_local ThreadControl* tCurrent = nullptr;

void OnThreadExit(void* value);

pthread_key_t ExitKey() {
  // The key is created once by the function-local static, so creation is thread-safe; OnThreadExit
  // then runs for each thread whose key value is non-null when it ends.
  static const pthread_key_t key = [] {
    pthread_key_t created;
    pthread_key_create(&created, OnThreadExit);
    return created;
  }();
  return key;
}

ThreadControl& Attach(std::shared_ptr<ThreadControl> control) {
  auto* value = new KeyValue{std::move(control)};
  pthread_setspecific(ExitKey(), value);
  tCurrent = value->control.get();
  return *tCurrent;
}

}  // namespace

// Runs as the thread ends (after its C++ thread_local destructors).
struct ThreadExit {
  static void Run(KeyValue* value) {
    value->control->AbandonOwned();
    tCurrent = nullptr;
    delete value;
  }
};

namespace {
void OnThreadExit(void* value) { ThreadExit::Run(static_cast<KeyValue*>(value)); }
}  // namespace

ThreadControl::~ThreadControl() {
  if (wakeDescriptor_ >= 0) close(wakeDescriptor_);
}

ThreadControl& ThreadControl::Current() {
  if (tCurrent != nullptr) return *tCurrent;
  auto control = std::make_shared<ThreadControl>();
  control->id_.store(static_cast<uint32_t>(gettid()), std::memory_order_release);
  return Attach(std::move(control));
}

std::shared_ptr<ThreadControl> ThreadControl::CurrentShared() {
  Current();
  // Current has made sure the key holds a KeyValue, so this cast and dereference always find the
  // thread's shared record.
  return static_cast<KeyValue*>(pthread_getspecific(ExitKey()))->control;
}

void ThreadControl::Install(const std::shared_ptr<ThreadControl>& control) {
  control->id_.store(static_cast<uint32_t>(gettid()), std::memory_order_release);
  Attach(control);
}

void ThreadControl::AddOwned(std::shared_ptr<Ownable> object) {
  owned_.push_back(std::move(object));
}

std::shared_ptr<Ownable> ThreadControl::RemoveOwned(const Ownable* object) {
  // The most recently taken object is released first in almost every case.
  for (size_t i = owned_.size(); i-- > 0;) {
    if (owned_[i].get() == object) {
      std::shared_ptr<Ownable> removed = std::move(owned_[i]);
      owned_.erase(owned_.begin() + static_cast<std::ptrdiff_t>(i));
      return removed;
    }
  }
  return nullptr;
}

void ThreadControl::AbandonOwned() {
  // Each object is taken off the back, and a local share is kept before Abandon runs, so owned_ is
  // already consistent while Abandon works.
  while (!owned_.empty()) {
    std::shared_ptr<Ownable> object = owned_.back();
    owned_.pop_back();
    object->Abandon(*this);
  }
}

int ThreadControl::WakeDescriptor() {
  if (wakeDescriptor_ < 0) wakeDescriptor_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return wakeDescriptor_;
}

void ThreadControl::Wake(bool polling) {
  // A poll-mode waiter whose eventfd was never made is woken through the condition variable
  // instead.
  if (polling && wakeDescriptor_ >= 0) {
    const uint64_t one = 1;
    RetryOnInterrupt([&] { return write(wakeDescriptor_, &one, sizeof one); });
  } else {
    wakeCondition.notify_one();
  }
}

void PendingWakes::Add(ThreadControl& thread) {
  Wake wake{thread.shared_from_this(), thread.pollWaiting};
  // The first four wakes fit in the fixed array without allocating; any later ones go to the
  // vector.
  if (count_ < kInline) {
    inline_[count_++] = std::move(wake);
  } else {
    more_.push_back(std::move(wake));
  }
}

PendingWakes::~PendingWakes() {
  for (size_t i = 0; i < count_; ++i) inline_[i].thread->Wake(inline_[i].polling);
  for (Wake& wake : more_) wake.thread->Wake(wake.polling);
}

}  // namespace kw::platform
