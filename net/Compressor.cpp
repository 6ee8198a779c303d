/*
 * Each whole-buffer call holds the mutex through Init, Update and Final, so a step's state is
 * never shared between two calls running at once.
 */
#include "net/Compressor.h"

#include "concurrency/LockEntry.h"

namespace kw {

Buffer Compressor::Compress(const Buffer& data) {
  LockEntry<Mutex> entry(mutex_);
  Compress_Init();
  Buffer result = Compress_Update(data);
  result += Compress_Final();
  return result;
}

Buffer Compressor::Expand(const Buffer& data) {
  LockEntry<Mutex> entry(mutex_);
  Expand_Init();
  Buffer result = Expand_Update(data);
  result += Expand_Final();
  return result;
}

}  // namespace kw
