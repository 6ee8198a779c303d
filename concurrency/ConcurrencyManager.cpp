/*
 * Implements ConcurrencyManager's bounded locking on top of platform::ReaderWriterLock. Each lock
 * or unlock call reads its own atomic wait time and passes it to the lock. A false result from the
 * lock becomes ThreadTimeoutException through ThrowTimeout, which builds the message from a
 * purpose word and the milliseconds. WriteUnlock takes no wait time. A copy shares only the wait
 * times with its source, and the arithmetic, comparison and text operators only throw.
 */
#include "concurrency/ConcurrencyManager.h"

#include "foundation/Exception.h"
#include "foundation/NewString.h"
#include "foundation/TextBuilder.h"

namespace kw {

// lock_ is not in the initializer list, so the copy gets a freshly constructed lock whatever state
// the source's lock is in.
ConcurrencyManager::ConcurrencyManager(const ConcurrencyManager& other)
    : Object(other),
      readWait_(other.readWait_.load()),
      writeWait_(other.writeWait_.load()),
      unlockWait_(other.unlockWait_.load()) {}

// Leaves lock_ and the Object base untouched; self-assignment just stores the same values back.
ConcurrencyManager& ConcurrencyManager::operator=(const ConcurrencyManager& other) {
  readWait_.store(other.readWait_.load());
  writeWait_.store(other.writeWait_.load());
  unlockWait_.store(other.unlockWait_.load());
  return *this;
}

void ConcurrencyManager::ThrowTimeout(const char* purpose, uint32_t milliseconds) {
  TextBuilder text(96);
  text.Add("A threading resource is not available for ")
      .Add(purpose)
      .Add(". Wait time was: ")
      .AddNumber(milliseconds)
      .Add(" millis.");
  throw ThreadTimeoutException(text.ToString());
}

void ConcurrencyManager::ReadLock() {
  // The wait time is read once, and that value goes both to the lock and to the timeout message.
  // The message therefore names the limit actually used, even if a setter runs meanwhile. Relaxed
  // order suffices because only the number itself is needed.
  const uint32_t wait = readWait_.load(std::memory_order_relaxed);
  if (!lock_.ReadLock(wait)) ThrowTimeout("reading", wait);
}

void ConcurrencyManager::ReadUnlock() {
  const uint32_t wait = unlockWait_.load(std::memory_order_relaxed);
  if (!lock_.ReadUnlock(wait)) ThrowTimeout("unlocking", wait);
}

void ConcurrencyManager::WriteLock() {
  const uint32_t wait = writeWait_.load(std::memory_order_relaxed);
  if (!lock_.WriteLock(wait)) ThrowTimeout("writing", wait);
}

void ConcurrencyManager::WriteUnlock() { lock_.WriteUnlock(); }

ConcurrencyManager& ConcurrencyManager::operator+=(const ConcurrencyManager&) {
  throw NotImplementedException("Operator += not implemented for Concurrency Managers");
}

ConcurrencyManager ConcurrencyManager::operator+(const ConcurrencyManager&) const {
  throw NotImplementedException("Operator + not implemented for Concurrency Managers");
}

bool ConcurrencyManager::operator<(const ConcurrencyManager&) const {
  throw NotImplementedException("Operator < not implemented for Concurrency Managers");
}

bool ConcurrencyManager::operator==(const ConcurrencyManager&) const {
  throw NotImplementedException("Operator == not implemented for Concurrency Managers");
}

ConcurrencyManager::operator NewString() const {
  throw NotImplementedException("Operator NewString not implemented for Concurrency Managers");
}

}  // namespace kw
