/*
 * Wraps a platform WaitableSemaphore. Create builds it and throws with the platform error when
 * none is returned. Acquire waits with a timeout and maps the wait result to a return, a
 * ThreadTimeoutException or an InvalidStateException; Release adds one count.
 */
#include "concurrency/Semaphore.h"

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "platform/WaitableSemaphore.h"

namespace kw {

namespace {

void RequireHandle(const std::shared_ptr<platform::WaitableSemaphore>& handle) {
  if (handle == nullptr) throw NotInitializedException("Native semaphore not initialized.");
}

}  // namespace

Semaphore::Semaphore(int32_t initialCount, int32_t maximumCount) {
  Create(initialCount, maximumCount);
}

Semaphore::~Semaphore() = default;

void Semaphore::Create(int32_t initialCount, int32_t maximumCount) {
  // The old handle is dropped first, so after a failed Create handle_ stays null, and Acquire and
  // Release throw NotInitializedException.
  handle_.reset();
  int error = 0;
  handle_ = platform::WaitableSemaphore::Create(initialCount, maximumCount, &error);
  if (handle_ == nullptr) {
    TextBuilder text;
    text.Add("Unable to create semaphore. Windows reports error condition: ").AddNumber(error);
    throw Exception(text.ToString());
  }
}

void Semaphore::Acquire(uint32_t milliseconds) {
  RequireHandle(handle_);
  switch (platform::WaitForObject(*handle_, milliseconds)) {
    case platform::WAIT_OBJECT_0:
      return;
    case platform::WAIT_TIMEOUT:
      throw ThreadTimeoutException("Timed out waiting for acquisition of semaphore.");
    default:
      throw InvalidStateException("Semaphore has signaled an unknown event during acquisition.");
  }
}

void Semaphore::Release() {
  RequireHandle(handle_);
  if (handle_->Release(1) != 0) throw Exception("Unable to release semaphore.");
}

// Without a handle this gives 0 instead of throwing.
size_t Semaphore::WaiterCount() const { return handle_ ? handle_->WaiterCount() : 0; }

}  // namespace kw
