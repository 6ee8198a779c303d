/*
 * Implements Event over a shared platform::WaitHandle. Construction and copying create a
 * WaitableEvent whose reset mode follows reset_, and mark it owned; Attach drops that share and
 * holds a caller's handle unowned. Activate, Reset and IsSignalled reach the object through
 * AsEvent, which yields null both for an empty handle and for an object that is not a
 * WaitableEvent. In that case Activate throws, Reset does nothing and IsSignalled answers false.
 */
#include "concurrency/Event.h"

#include <cerrno>
#include <memory>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "platform/WaitableEvent.h"

namespace kw {

namespace {

platform::WaitableEvent* AsEvent(const platform::WaitHandle& handle) {
  return dynamic_cast<platform::WaitableEvent*>(handle.get());
}

}  // namespace

Event::Event() : Event(EVENT_AUTO_RESET) {}

Event::Event(EVENT_RESET reset, bool signalled) : reset_(reset) { native_CreateEvent(signalled); }

Event::Event(const Event& other) : Object(other), reset_(other.reset_) {
  native_CreateEvent(false);
}

Event& Event::operator=(const Event& other) {
  if (this != &other) {
    // native_CreateEvent returns early while handle_ is set, so the old handle must be dropped
    // first or the assigned event would keep it.
    native_DestroyEvent();
    reset_ = other.reset_;
    native_CreateEvent(false);
  }
  return *this;
}

Event::~Event() { native_DestroyEvent(); }

void Event::native_CreateEvent(bool signalled) {
  if (handle_ != nullptr) return;
  const auto mode = reset_ == EVENT_MANUAL_RESET ? platform::WaitableEvent::MANUAL_RESET
                                                 : platform::WaitableEvent::AUTO_RESET;
  handle_ = std::make_shared<platform::WaitableEvent>(mode, signalled);
  ownsHandle_ = true;
}

// Dropping the last share of an object cannot fail here, so the close
// failure of the Windows original has no counterpart.
void Event::native_DestroyEvent() {
  handle_.reset();
  ownsHandle_ = false;
}

void Event::Activate() {
  platform::WaitableEvent* event = AsEvent(handle_);
  if (event == nullptr) {
    TextBuilder text;
    text.Add("Error reported during a call to SetEvent in Event::Activate(). Windows returns: ")
        .AddNumber(handle_ == nullptr ? EBADF : EINVAL);
    throw Exception(text.ToString());
  }
  event->Set();
}

void Event::Reset() {
  if (platform::WaitableEvent* event = AsEvent(handle_)) event->Reset();
}

bool Event::IsSignalled() const {
  platform::WaitableEvent* event = AsEvent(handle_);
  return event != nullptr && event->IsSet();
}

void Event::Attach(const platform::WaitHandle& handle) {
  native_DestroyEvent();
  handle_ = handle;
  ownsHandle_ = false;
}

}  // namespace kw
