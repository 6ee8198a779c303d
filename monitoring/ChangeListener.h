#pragma once

// What a folder watcher calls back when its folder changes (a monitor runs a
// cycle at once). OnChange runs on the watcher's worker thread.

namespace kw {

class Object;

class ChangeListener {
 public:
  virtual ~ChangeListener() = default;
  // A notification with a detail; does nothing unless overridden.
  virtual void Notify(const Object* detail) { (void)detail; }
  virtual void OnChange() = 0;
};

}  // namespace kw
