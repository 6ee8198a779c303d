#pragma once

namespace kw {

// The root of most library classes. Containers and factories copy and destroy
// objects only through these two operations.
class Object {
 public:
  virtual ~Object() = default;
  // A heap copy of this object, owned by the caller.
  virtual Object* Clone() const = 0;
};

}  // namespace kw
