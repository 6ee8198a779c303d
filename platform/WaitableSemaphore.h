#pragma once

// A counting semaphore of the waitable-object layer: a wait takes one count;
// Release gives counts back up to the maximum. Any thread may release.

#include <cstdint>
#include <memory>

#include "platform/WaitableObject.h"

namespace kw::platform {

class WaitableSemaphore : public WaitableObject {
 public:
  // A semaphore with initial counts of at most maximum; null with *error =
  // EINVAL when maximum is not positive or initial is outside [0, maximum].
  static std::shared_ptr<WaitableSemaphore> Create(int32_t initial, int32_t maximum, int* error);

  WaitableSemaphore(int32_t initial, int32_t maximum) : count_(initial), maximum_(maximum) {}

  // Adds count (> 0). Returns 0 and the count before in *previous (when
  // given), EINVAL for a count below 1, or EOVERFLOW when the maximum would be
  // exceeded (nothing is added then).
  int Release(int32_t count, int32_t* previous = nullptr);
  int32_t Count() const;

 protected:
  bool IsReadyFor(const ThreadControl& thread) override;
  bool TakeFor(ThreadControl& thread) override;

 private:
  int32_t count_;
  const int32_t maximum_;
};

}  // namespace kw::platform
