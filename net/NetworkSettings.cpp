/*
 * Holds the process-wide settings. The time limit sits in an atomic and the CA file path in a
 * string guarded by a mutex, so each thread reads or replaces a whole value.
 */
#include "net/NetworkSettings.h"

#include <atomic>
#include <mutex>

namespace kw {

namespace {

std::atomic<uint32_t> timeLimit{NetworkSettings::kDefaultTimeLimitMs};

std::mutex& CAFileLock() {
  // The lock and the path are allocated once and never deleted, so they stay usable while other
  // statics are destroyed.
  static auto* const lock = new std::mutex;
  return *lock;
}

String& CAFile() {
  static auto* const path = new String;
  return *path;
}

}  // namespace

uint32_t NetworkSettings::GetTimeLimit() { return timeLimit.load(); }

void NetworkSettings::SetTimeLimit(uint32_t milliseconds) {
  // A value of 0 stores kDefaultTimeLimitMs (30000) instead, so the limit is never zero.
  timeLimit.store(milliseconds == 0 ? kDefaultTimeLimitMs : milliseconds);
}

String NetworkSettings::GetExtraCAFile() {
  std::lock_guard<std::mutex> guard(CAFileLock());
  return CAFile();
}

void NetworkSettings::SetExtraCAFile(const String& path) {
  std::lock_guard<std::mutex> guard(CAFileLock());
  CAFile() = path;
}

}  // namespace kw
