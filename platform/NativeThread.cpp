/*
 * Runs bodies on pthreads that share a ThreadControl record with their NativeThread handles. Start
 * hands a StartRecord on its own stack to ThreadEntry::Run and blocks until the new thread has
 * installed its control, then keeps the pthread for Join or Detach. Suspend, Resume and Terminate
 * change the shared control under DispatcherMutex, the lock that WaitDispatcher parks and wakes
 * threads with, so they take effect at the thread's waits.
 */
#include "platform/NativeThread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <type_traits>
#include <utility>

#include "platform/ThreadControl.h"
#include "platform/WaitDispatcher.h"

// The header keeps the pthread_t as unsigned long; this checks that the two types are the same.
static_assert(std::is_same_v<pthread_t, unsigned long>, "pthread_t is held as unsigned long");

namespace kw::platform {

namespace {

// Handed to a new thread; the starter waits until the thread has installed
// its record (so the id is known when Start returns).
struct StartRecord {
  std::shared_ptr<ThreadControl> control;
  std::function<void()> body;
  std::mutex mutex;
  std::condition_variable installed;
  bool ready = false;
};

}  // namespace

struct ThreadEntry {
  static void* Run(void* argument) {
    auto* start = static_cast<StartRecord*>(argument);
    // Everything the thread needs is copied or moved out before ready is set, because once Start
    // sees ready it returns and the StartRecord on its stack is gone.
    std::shared_ptr<ThreadControl> control = start->control;
    std::function<void()> body = std::move(start->body);
    ThreadControl::Install(control);
    {
      // Notifying while the lock is held keeps Start from waking, returning and destroying the
      // condition variable before notify_one has finished.
      std::lock_guard<std::mutex> lock(start->mutex);
      start->ready = true;
      start->installed.notify_one();
    }
    try {
      body();
    } catch (...) {
    }
    // Destroys what the body captured before bodyReturned_ is set, so HasFinished turns true only
    // after that state is released.
    body = nullptr;
    control->bodyReturned_.store(true, std::memory_order_release);
    return nullptr;
  }
};

NativeThread::~NativeThread() {
  if (joinable_) Join();
}

NativeThread::NativeThread(NativeThread&& other) noexcept
    : control_(std::move(other.control_)),
      native_(other.native_),
      joinable_(std::exchange(other.joinable_, false)) {}

NativeThread& NativeThread::operator=(NativeThread&& other) noexcept {
  if (this != &other) {
    if (joinable_) Join();
    control_ = std::move(other.control_);
    native_ = other.native_;
    joinable_ = std::exchange(other.joinable_, false);
  }
  return *this;
}

int NativeThread::Start(std::function<void()> body) {
  if (control_ != nullptr) return EBUSY;
  StartRecord start;
  start.control = std::make_shared<ThreadControl>();
  start.body = std::move(body);
  // Set before the thread exists: its body may ask this handle for its id.
  control_ = start.control;
  pthread_t created;
  const int error = pthread_create(&created, nullptr, &ThreadEntry::Run, &start);
  if (error != 0) {
    control_.reset();
    return error;
  }
  std::unique_lock<std::mutex> lock(start.mutex);
  start.installed.wait(lock, [&start] { return start.ready; });
  native_ = created;
  joinable_ = true;
  return 0;
}

NativeThread NativeThread::Current() {
  NativeThread current;
  current.control_ = ThreadControl::CurrentShared();
  return current;
}

bool NativeThread::IsCurrent() const {
  return control_ != nullptr && control_.get() == &ThreadControl::Current();
}

uint32_t NativeThread::Id() const { return control_ != nullptr ? control_->Id() : 0; }

int NativeThread::Suspend() {
  if (control_ == nullptr) return -1;
  std::unique_lock<std::mutex> lock(DispatcherMutex());
  // The count is raised under the dispatcher lock. Only a thread suspending itself parks here; any
  // other thread parks at its next wait.
  const int before = control_->suspendCount++;
  if (IsCurrent()) WaitDispatcher::ParkWhileSuspended(*control_, lock);
  return before;
}

bool NativeThread::IsParked() const {
  if (control_ == nullptr) return false;
  std::lock_guard<std::mutex> lock(DispatcherMutex());
  return control_->parked;
}

int NativeThread::Resume() {
  if (control_ == nullptr) return -1;
  std::lock_guard<std::mutex> lock(DispatcherMutex());
  const int before = control_->suspendCount;
  // A count already at 0 stays 0, and the thread is woken only when the count drops from 1 to 0,
  // so two Suspend calls need two Resume calls.
  if (before > 0 && --control_->suspendCount == 0) control_->Wake();
  return before;
}

int NativeThread::SetNice(int nice) {
  if (control_ == nullptr) return ESRCH;
  if (setpriority(PRIO_PROCESS, control_->Id(), nice) != 0) return errno;
  return 0;
}

int NativeThread::Nice() const {
  if (control_ == nullptr) return 0;
  // errno is cleared first because -1 is a valid nice value, so only errno can tell a failure from
  // a result.
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, control_->Id());
  return errno == 0 ? nice : 0;
}

int NativeThread::ProcessNice() {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
  return errno == 0 ? nice : 0;
}

void NativeThread::Terminate() {
  if (control_ == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(DispatcherMutex());
    control_->terminationRequested_.store(true, std::memory_order_release);
    control_->Wake();
  }
  // Detaching sets joinable_ false, so the destructor of a terminated handle never waits for the
  // thread.
  Detach();
}

bool NativeThread::TerminationRequested() const {
  return control_ != nullptr && control_->TerminationRequested();
}

bool NativeThread::HasFinished() const {
  return control_ != nullptr && control_->bodyReturned_.load(std::memory_order_acquire);
}

void NativeThread::Join() {
  if (!joinable_) return;
  joinable_ = false;
  // A thread joining itself would deadlock, so it is detached instead and its resources are freed
  // when it ends.
  if (IsCurrent()) {
    pthread_detach(native_);
  } else {
    pthread_join(native_, nullptr);
  }
}

void NativeThread::Detach() {
  if (!joinable_) return;
  joinable_ = false;
  pthread_detach(native_);
}

namespace ThisThread {

uint32_t Id() { return ThreadControl::Current().Id(); }

bool TerminationRequested() { return ThreadControl::Current().TerminationRequested(); }

}  // namespace ThisThread

}  // namespace kw::platform
