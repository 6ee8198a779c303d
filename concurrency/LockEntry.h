#pragma once

// Holds a lock (anything with Enter and Leave: Mutex, CriticalSection) for
// the lifetime of this object, so it is left also when an exception passes.
//
//   LockEntry<CriticalSection> entry(section);
//
// Used by the thread that entered, on that thread only.

namespace kw {

template <typename Lock>
class LockEntry {
 public:
  explicit LockEntry(Lock& lock) : lock_(lock) { lock_.Enter(); }
  ~LockEntry() { lock_.Leave(); }
  LockEntry(const LockEntry&) = delete;
  LockEntry& operator=(const LockEntry&) = delete;

 private:
  Lock& lock_;
};

}  // namespace kw
