#pragma once

// An event threads wait on (through the thread classes or the waitable-object
// layer). Made unsignalled and auto-reset: one Activate releases one waiting
// thread, and the wait that takes it resets it. A manual-reset event, made
// with EVENT_MANUAL_RESET, stays signalled for every wait until Reset.
//
// An event owns the object it made. Attach makes it hold another object
// instead (a folder change notification) without owning it: destroying the
// event leaves that object open for its owner. Copying makes a new, unrelated
// event of the same kind.
//
// All members may be called from any thread; Attach not while another thread
// uses the same Event object.

#include "foundation/Object.h"
#include "platform/WaitableObject.h"

namespace kw {

enum EVENT_RESET { EVENT_AUTO_RESET = 0, EVENT_MANUAL_RESET = 1 };

class Event : public Object {
 public:
  Event();
  explicit Event(EVENT_RESET reset, bool signalled = false);
  Event(const Event& other);
  Event& operator=(const Event& other);
  ~Event() override;
  Event* Clone() const override { return new Event(*this); }

  // Signals the event. Fails with the exception root "Error reported during a
  // call to SetEvent in Event::Activate(). Windows returns: " + errno when the
  // held object is not an event (EINVAL) or there is none (EBADF).
  void Activate();
  // Unsignals a held event; does nothing for other objects.
  void Reset();
  // Whether the held event is signalled, read without taking it.
  bool IsSignalled() const;

  void Attach(const platform::WaitHandle& handle);
  // The held object, for waits. Never null after construction.
  const platform::WaitHandle& GetHandle() const { return handle_; }
  bool OwnsHandle() const { return ownsHandle_; }

 private:
  void native_CreateEvent(bool signalled);
  void native_DestroyEvent();

  EVENT_RESET reset_;
  bool ownsHandle_ = false;
  platform::WaitHandle handle_;
};

}  // namespace kw
