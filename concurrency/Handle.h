#pragma once

// One operating-system handle: a file descriptor (of a pipe end, a file).
// The handle owns its descriptor and closes it when destroyed. Copying
// duplicates the descriptor (inheritable), so each copy closes its own.
//
// Not synchronised: one thread uses a Handle at a time.

#include "foundation/Object.h"

namespace kw {

class Handle : public Object {
 public:
  Handle() = default;
  // Takes ownership of descriptor (-1: none).
  explicit Handle(int descriptor) : descriptor_(descriptor) {}
  Handle(const Handle& other);
  Handle(Handle&& other) noexcept;
  Handle& operator=(const Handle& other);
  Handle& operator=(Handle&& other) noexcept;
  ~Handle() override;
  Handle* Clone() const override { return new Handle(*this); }

  // A new handle for the same open file with the same access; an inheritable
  // one stays open in child processes. Fails with IOException
  // "Handle::Duplicate() failed" (also without a descriptor).
  Handle Duplicate(bool inheritable) const;

  int GetDescriptor() const { return descriptor_; }
  bool IsValid() const { return descriptor_ >= 0; }
  // Closes the descriptor; returns 0, or the errno of a failed close. The
  // handle holds none afterwards either way.
  int Close();
  // Gives up ownership; returns the descriptor (-1 for none).
  int Detach();

 private:
  int descriptor_ = -1;
};

}  // namespace kw
