/*
 * Keeps pending bytes as a string with a read offset, so taking from the front only moves the
 * offset; AddPending compacts and appends, and TakeBlock slices and resets once everything is
 * taken.
 */
#include "net/BlockBuffer.h"

#include <algorithm>

#include "foundation/Exception.h"

namespace kw {

unsigned BlockBuffer::BlocksFor(unsigned count) const {
  // Widened to 64 bits so count + blockSize_ - 1 cannot wrap; e.g. 1000 bytes with a block size of
  // 512 give (1000 + 511) / 512 = 2.
  return static_cast<unsigned>((static_cast<uint64_t>(count) + blockSize_ - 1) / blockSize_);
}

Buffer BlockBuffer::TakeBlock(unsigned count) {
  const size_t taken = std::min<size_t>(count, GetBufferedSize());
  if (taken == 0) return Buffer();
  Buffer block(pending_.data() + head_, static_cast<unsigned>(taken));
  head_ += taken;
  if (head_ == pending_.size()) {
    pending_.clear();
    head_ = 0;
  }
  return block;
}

void BlockBuffer::SetBlockSize(unsigned size) {
  if (size == 0) {
    throw InvalidArgumentException(String("A block size of 0 cannot be used in BlockBuffer::SetBlockSize()."));
  }
  blockSize_ = size;
}

void BlockBuffer::AddPending(const Buffer& bytes) {
  if (!bytes.NotEmpty()) return;
  // Drop what was taken before growing, so the held text stays at most
  // twice what is pending.
  if (head_ > 0 && head_ >= pending_.size() / 2) {
    pending_.erase(0, head_);
    head_ = 0;
  }
  pending_.append(reinterpret_cast<const char*>(bytes.Data()), bytes.Length());
}

}  // namespace kw
