/*
 * Keeps the semaphore's count under the dispatcher lock. Create validates the bounds, Release adds
 * counts and wakes waiters, and each wait that takes the semaphore removes one count through
 * TakeFor.
 */
#include "platform/WaitableSemaphore.h"

#include <cerrno>

#include "platform/WaitDispatcher.h"

namespace kw::platform {

std::shared_ptr<WaitableSemaphore> WaitableSemaphore::Create(int32_t initial, int32_t maximum,
                                                             int* error) {
  if (maximum <= 0 || initial < 0 || initial > maximum) {
    if (error != nullptr) *error = EINVAL;
    return nullptr;
  }
  if (error != nullptr) *error = 0;
  return std::make_shared<WaitableSemaphore>(initial, maximum);
}

int WaitableSemaphore::Release(int32_t count, int32_t* previous) {
  if (count < 1) return EINVAL;
  std::lock_guard<std::mutex> lock(DispatcherMutex());
  // Written as maximum minus count so the check cannot overflow int32: with count_ 3 and maximum
  // 5, Release(3) fails because 3 > 2.
  if (count > maximum_ - count_) return EOVERFLOW;
  if (previous != nullptr) *previous = count_;
  count_ += count;
  WakeWaiters();
  return 0;
}

int32_t WaitableSemaphore::Count() const {
  std::lock_guard<std::mutex> lock(DispatcherMutex());
  return count_;
}

bool WaitableSemaphore::IsReadyFor(const ThreadControl&) { return count_ > 0; }

bool WaitableSemaphore::TakeFor(ThreadControl&) {
  --count_;
  return false;
}

}  // namespace kw::platform
