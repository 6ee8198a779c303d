#pragma once

// A counting semaphore with a maximum count. Acquire takes one count, waiting
// at most the given time; Release gives one back. Not copyable.
//
// All members may be called from any thread, except that Create must not run
// while another thread uses the semaphore.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kw {

namespace platform {
class WaitableSemaphore;
}

class Semaphore {
 public:
  // See Create.
  explicit Semaphore(int32_t initialCount = 0, int32_t maximumCount = 1);
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;
  ~Semaphore();

  // Drops any semaphore held, then makes one with the given counts. Fails with
  // the exception root "Unable to create semaphore. Windows reports error
  // condition: " + errno (22 when the counts are not 0 <= initial <= maximum,
  // maximum > 0); the object then holds none.
  void Create(int32_t initialCount, int32_t maximumCount);

  // Fails with NotInitializedException "Native semaphore not initialized."
  // without a semaphore, ThreadTimeoutException "Timed out waiting for
  // acquisition of semaphore." when milliseconds pass, and
  // InvalidStateException "Semaphore has signaled an unknown event during
  // acquisition." when the wait fails otherwise (a stopped thread).
  void Acquire(uint32_t milliseconds);
  // Fails with NotInitializedException as above, or with the exception root
  // "Unable to release semaphore." when the count is at its maximum.
  void Release();
  // The threads now blocked in Acquire, for a test that must know another
  // thread waits before it acts; 0 without a semaphore.
  size_t WaiterCount() const;

 private:
  std::shared_ptr<platform::WaitableSemaphore> handle_;
};

}  // namespace kw
