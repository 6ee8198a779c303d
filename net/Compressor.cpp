#include "net/Compressor.h"

namespace kw {

namespace {

// Holds the mutex for one pass, leaving it also when a step throws.
class MutexEntry {
 public:
  explicit MutexEntry(Mutex& mutex) : mutex_(mutex) { mutex_.Enter(); }
  ~MutexEntry() { mutex_.Leave(); }
  MutexEntry(const MutexEntry&) = delete;
  MutexEntry& operator=(const MutexEntry&) = delete;

 private:
  Mutex& mutex_;
};

}  // namespace

Buffer Compressor::Compress(const Buffer& data) {
  MutexEntry entry(mutex_);
  Compress_Init();
  Buffer result = Compress_Update(data);
  result += Compress_Final();
  return result;
}

Buffer Compressor::Expand(const Buffer& data) {
  MutexEntry entry(mutex_);
  Expand_Init();
  Buffer result = Expand_Update(data);
  result += Expand_Final();
  return result;
}

}  // namespace kw
