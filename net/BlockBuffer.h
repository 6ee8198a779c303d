#pragma once

// The common base of every stream: a pending run of bytes that is cut into
// blocks of the block size, each block transformed by Operate.
//
// Pending bytes are taken from the front in constant time per byte taken,
// so a stream that is fed and drained block by block never recopies what
// it still holds.

#include <cstddef>
#include <string>

#include "foundation/Buffer.h"

namespace kw {

class BlockBuffer {
 public:
  static constexpr unsigned kDefaultBlockSize = 512;

  BlockBuffer() = default;
  explicit BlockBuffer(unsigned blockSize) { SetBlockSize(blockSize); }
  virtual ~BlockBuffer() = default;

  // The transformed block; the identity here.
  virtual Buffer Operate(const Buffer& block) { return block; }

  // The number of pending bytes.
  unsigned GetBufferedSize() const { return static_cast<unsigned>(pending_.size() - head_); }
  // ceil(count / block size).
  unsigned BlocksFor(unsigned count) const;
  unsigned GetBlockCount() const { return BlocksFor(GetBufferedSize()); }
  unsigned GetRemainder() const { return GetBufferedSize() % blockSize_; }
  // Removes and returns the first min(count, pending) bytes.
  Buffer TakeBlock(unsigned count);
  Buffer TakeBlock() { return TakeBlock(blockSize_); }

  unsigned GetBlockSize() const { return blockSize_; }
  // A block size of 0 cannot cut anything: InvalidArgumentException.
  void SetBlockSize(unsigned size);

 protected:
  // Appends bytes to the pending ones.
  void AddPending(const Buffer& bytes);

 private:
  unsigned blockSize_ = kDefaultBlockSize;
  // Pending bytes are pending_[head_, end).
  std::string pending_;
  size_t head_ = 0;
};

}  // namespace kw
