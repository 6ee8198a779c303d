/*
 * Each Handle owns its descriptor. Copies go through Duplicate, moves hand the descriptor over and
 * leave -1 behind, and every path that drops a descriptor goes through Close.
 */
#include "concurrency/Handle.h"

#include <utility>

#include "foundation/Exception.h"
#include "platform/FileDescriptor.h"

namespace kw {

Handle::Handle(const Handle& other) : Object(other) {
  if (other.IsValid()) descriptor_ = other.Duplicate(true).Detach();
}

Handle::Handle(Handle&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

Handle& Handle::operator=(const Handle& other) {
  if (this != &other) {
    // The duplicate is made first, so a failing Duplicate throws while this handle still holds its
    // old descriptor.
    Handle copy(other);
    Close();
    descriptor_ = copy.Detach();
  }
  return *this;
}

Handle& Handle::operator=(Handle&& other) noexcept {
  if (this != &other) {
    Close();
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

Handle::~Handle() { Close(); }

Handle Handle::Duplicate(bool inheritable) const {
  int duplicate = -1;
  if (!IsValid() || platform::DuplicateDescriptor(descriptor_, inheritable, &duplicate) != 0) {
    throw IOException("Handle::Duplicate() failed");
  }
  return Handle(duplicate);
}

int Handle::Close() {
  if (!IsValid()) return 0;
  // The descriptor is cleared before closing, so the handle holds none even when the close fails.
  return platform::CloseDescriptor(std::exchange(descriptor_, -1));
}

int Handle::Detach() { return std::exchange(descriptor_, -1); }

}  // namespace kw
