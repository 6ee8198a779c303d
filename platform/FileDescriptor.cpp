/*
 * Thin wrappers over pipe, dup, close, read, poll and write that return 0 or an errno. Every
 * descriptor made here is close-on-exec. WriteDescriptor runs under a SigpipeGuard, which blocks
 * SIGPIPE for the thread while it writes. After a broken pipe the guard takes the SIGPIPE that
 * write left pending before it restores the mask.
 */
#include "platform/FileDescriptor.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>

#include "platform/Interrupted.h"

namespace kw::platform {

namespace {

// Blocks SIGPIPE for the calling thread while alive, and consumes a SIGPIPE
// that a failed write raised on this thread (unless one was pending before).
class SigpipeGuard {
 public:
  // Notes whether SIGPIPE was already pending before blocking, so that the destructor never takes
  // a signal that does not come from this write.
  SigpipeGuard() {
    sigemptyset(&pipeOnly_);
    sigaddset(&pipeOnly_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeOnly_, &previous_);
  }
  ~SigpipeGuard() {
    // The raised SIGPIPE is taken with a zero timeout before the old mask comes back; otherwise
    // unblocking would deliver it.
    if (raised_ && !wasPending_) {
      const timespec none{0, 0};
      RetryOnInterrupt([&] { return sigtimedwait(&pipeOnly_, nullptr, &none); });
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  void NoteBrokenPipe() { raised_ = true; }

 private:
  sigset_t pipeOnly_;
  sigset_t previous_;
  bool wasPending_ = false;
  bool raised_ = false;
};

}  // namespace

int CreatePipe(int descriptors[2]) {
  return pipe2(descriptors, O_CLOEXEC) == 0 ? 0 : errno;
}

int DuplicateDescriptor(int descriptor, bool inheritable, int* duplicate) {
  // F_DUPFD_CLOEXEC sets close-on-exec in the same call as the duplication; either way the lowest
  // free descriptor is used.
  const int made = fcntl(descriptor, inheritable ? F_DUPFD : F_DUPFD_CLOEXEC, 0);
  if (made < 0) return errno;
  *duplicate = made;
  return 0;
}

int CloseDescriptor(int descriptor) {
  if (close(descriptor) == 0 || errno == EINTR) return 0;
  return errno;
}

int ReadDescriptor(int descriptor, void* bytes, size_t count, size_t* done) {
  const ssize_t got = RetryOnInterrupt([&] { return read(descriptor, bytes, count); });
  if (got < 0) return errno;
  *done = static_cast<size_t>(got);
  return 0;
}

int AwaitReadable(int descriptor, long timeoutMs) {
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed once, so after EINTR poll waits only for the time left: with 1000 ms and
  // a signal at 400 ms, the next poll waits about 600 ms. The wait is clamped to 0..INT_MAX for
  // poll's int argument, so a negative timeout makes a single check without waiting.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd entry{descriptor, POLLIN, 0};
    const int ready = poll(&entry, 1, static_cast<int>(std::clamp<long long>(left, 0, INT_MAX)));
    if (ready > 0) return 0;
    if (ready == 0) return ETIMEDOUT;
    if (errno != EINTR) return errno;
  }
}

int ReadToEnd(int descriptor, std::string* text, size_t limit) {
  text->clear();
  char chunk[8192];
  while (text->size() < limit) {
    size_t got = 0;
    // Reads are capped so text never goes past limit; with a limit of 10000 they ask for 8192 and
    // then 1808. On an error, text keeps what was read so far.
    const size_t wanted = std::min(sizeof chunk, limit - text->size());
    if (const int error = ReadDescriptor(descriptor, chunk, wanted, &got)) return error;
    if (got == 0) break;
    text->append(chunk, got);
  }
  return 0;
}

int WriteDescriptor(int descriptor, const void* bytes, size_t count) {
  SigpipeGuard guard;
  const char* next = static_cast<const char*>(bytes);
  // Loops over short writes until every byte is written.
  while (count > 0) {
    const ssize_t written = RetryOnInterrupt([&] { return write(descriptor, next, count); });
    if (written < 0) {
      const int error = errno;
      if (error == EPIPE) guard.NoteBrokenPipe();
      return error;
    }
    next += written;
    count -= static_cast<size_t>(written);
  }
  return 0;
}

}  // namespace kw::platform
