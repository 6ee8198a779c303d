/*
 * Backs CriticalSection with a std::recursive_mutex held through a unique_ptr, created in the
 * constructor and released in the destructor. Enter tries the lock first and counts itself in
 * waiters_ only while it blocks. Copy construction and assignment throw.
 */
#include "concurrency/CriticalSection.h"

#include "foundation/Exception.h"

namespace kw {

CriticalSection::CriticalSection() { Native_Init(); }

CriticalSection::CriticalSection(const CriticalSection&) {
  throw NotImplementedException("Copying of critical sections undefined.");
}

CriticalSection& CriticalSection::operator=(const CriticalSection&) {
  throw NotImplementedException("Copying of critical sections undefined.");
}

CriticalSection::~CriticalSection() { Native_Release(); }

void CriticalSection::Enter() { Native_Enter(); }

void CriticalSection::Leave() { Native_Leave(); }

void CriticalSection::Native_Init() { section_ = std::make_unique<std::recursive_mutex>(); }

void CriticalSection::Native_Enter() {
  // try_lock also succeeds for the thread that already owns the recursive mutex, so re-entry is
  // never counted as waiting.
  if (section_->try_lock()) return;
  // Counted only when contended, which keeps the free path as it was.
  ++waiters_;
  section_->lock();
  --waiters_;
}

void CriticalSection::Native_Leave() { section_->unlock(); }

void CriticalSection::Native_Release() { section_.reset(); }

}  // namespace kw
