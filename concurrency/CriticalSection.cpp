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

void CriticalSection::Native_Enter() { section_->lock(); }

void CriticalSection::Native_Leave() { section_->unlock(); }

void CriticalSection::Native_Release() { section_.reset(); }

}  // namespace kw
