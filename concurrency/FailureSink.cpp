/*
 * Keeps one process-wide failure sink behind a lock. SetFailureSink swaps it in, and ReportFailure
 * copies the current one under the lock, then calls it outside the lock, falling back to standard
 * error when it is empty.
 */
#include "concurrency/FailureSink.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace kw {

namespace {

// Never destroyed: a worker may still report while the process exits.
std::mutex& SinkLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

FailureSink& InstalledSink() {
  static FailureSink* sink = new FailureSink;
  return *sink;
}

void WriteToStandardError(const String& text) {
  std::fwrite(text.Data(), 1, static_cast<size_t>(text.Length()), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace

FailureSink SetFailureSink(FailureSink sink) {
  std::lock_guard<std::mutex> hold(SinkLock());
  return std::exchange(InstalledSink(), std::move(sink));
}

void ReportFailure(const String& text) noexcept {
  try {
    FailureSink sink;
    {
      std::lock_guard<std::mutex> hold(SinkLock());
      // The sink is copied and then called after the lock is released, so a sink that itself calls
      // SetFailureSink does not block on this non-recursive std::mutex.
      sink = InstalledSink();
    }
    if (sink) {
      sink(text);
    } else {
      WriteToStandardError(text);
    }
  } catch (...) {
  }
}

}  // namespace kw
