/*
 * Implements the Thread contract on platform::NativeThread and the platform wait functions. Start
 * hands the runnable and the stop-event handle to the native thread. Stop, Suspend, Resume and
 * SetPriority need a started handle. Sleep and WaitForEvent wait on arrays that include the stop
 * event and the shared processEnding event, and map each wait result to a return or an exception.
 * IsShutDown recognises those shut-down exceptions by their exact type name and message.
 */
#include "concurrency/Win32Thread.h"

#include <memory>

#include "concurrency/Runnable.h"
#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "platform/WaitableEvent.h"
#include "platform/WaitableObject.h"

namespace kw {

namespace {

// IsShutDown compares against this exact text, so it is shared by both throw sites and the check;
// changing it changes only the wording, not the match.
const char kShutDown[] =
    "During a call to Win32Thread::WaitForEvent(), the system has indicated that this thread "
    "needs to shut down.";
const char kNotStarted[] = "Thread has not been started.";

// The action text carries its own trailing spaces and is joined straight to kNotStarted, e.g.
// "...to be killed...  Thread has not been started."
[[noreturn]] void ThrowNotStarted(const char* action) {
  TextBuilder text;
  text.Add("The thread is not in the appropriate state ").Add(action).Add(kNotStarted);
  throw InvalidStateException(text.ToString());
}

// The ThreadException of a wait result that is neither success, a
// shut-down request nor a timeout.
[[noreturn]] void ThrowWaitFailure(uint32_t result, int error) {
  // Only a failed wait carries the error number the wait reported.
  if (result == platform::WAIT_FAILED) {
    TextBuilder text;
    text.Add("Windows returns a WAIT_FAILED error while waiting for a thread in "
             "Win32Thread::WaitForEvent(). Windows returns error number: ")
        .AddNumber(error);
    throw ThreadException(text.ToString());
  }
  // Abandoned results are accepted for up to three objects, the most any wait in this file passes.
  if (result >= platform::WAIT_ABANDONED_0 && result < platform::WAIT_ABANDONED_0 + 3) {
    throw ThreadException(
        "Windows returns a WAIT_ABANDONED error while waiting for a thread in "
        "Win32Thread::WaitForEvent().");
  }
  throw ThreadException(
      "Windows returns an unidentified error while waiting for a thread in "
      "Win32Thread::WaitForEvent().");
}

}  // namespace

Win32Thread::~Win32Thread() = default;  // the handle joins a thread not stopped

// The wrapper has no runnable and a fresh stop event of its own, so IsRunning stays true until
// something signals that event.
Win32Thread* Win32Thread::WrapCurrentThread() {
  auto* wrapper = new Win32Thread();
  wrapper->handle_ = platform::NativeThread::Current();
  return wrapper;
}

// Only the innermost cause is compared, so any number of wrapping exceptions of other types still
// count as a shut-down.
bool Win32Thread::IsShutDown(const Exception& failure) {
  const Exception* origin = &failure;
  while (origin->GetCause() != nullptr) origin = origin->GetCause();
  return origin->GetType() == "ThreadException" && origin->GetMessage() == kShutDown;
}

void Win32Thread::Start() {
  // The runnable learns its thread before the native thread starts, because Activate may run on
  // the new thread at once.
  if (runnable_ != nullptr) runnable_->SetThread(this);
  Runnable* runnable = runnable_;
  // The runnable pointer and the stop handle are captured by value, so the thread body reads no
  // member of this object.
  platform::WaitHandle stop = stopEvent_.GetHandle();
  const int error = handle_.Start([runnable, stop] {
    if (runnable != nullptr) {
      runnable->Activate();
    } else if (auto* event = dynamic_cast<platform::WaitableEvent*>(stop.get())) {
      event->Set();  // nothing to run: the thread has ended
    }
  });
  if (error != 0) {
    TextBuilder text;
    text.Add("Unable to create Thread.  Windows reports: ").AddNumber(error);
    throw InvalidStateException(text.ToString());
  }
}

// Terminate makes the thread's later waits fail. Activating the stop event then makes IsRunning
// false for the controlling side without waiting for the thread to end.
void Win32Thread::Stop() {
  if (!handle_.IsValid()) ThrowNotStarted("to be killed...  ");
  handle_.Terminate();
  stopEvent_.Activate();
}

void Win32Thread::Suspend() {
  if (!handle_.IsValid()) ThrowNotStarted("to be suspended... ");
  handle_.Suspend();
}

void Win32Thread::Resume() {
  if (!handle_.IsValid()) ThrowNotStarted("to be resumed...  ");
  handle_.Resume();
}

void Win32Thread::SetPriority(THREAD_PRIORITY priority) {
  if (!handle_.IsValid()) ThrowNotStarted("for priority modification...  ");
  // With process nice 0, HIGH asks for -2 and LOW for 2; any other value keeps offset 0, the
  // normal priority.
  int offset = 0;
  if (priority == PRIORITY_HIGH) offset = -2;
  if (priority == PRIORITY_LOW) offset = 2;
  // A refused raise (no privilege) leaves the priority as it was.
  handle_.SetNice(platform::NativeThread::ProcessNice() + offset);
}

void Win32Thread::Sleep(uint32_t milliseconds) {
  const platform::WaitHandle stop = stopEvent_.GetHandle();
  const platform::WaitHandle ending = processEnding.GetHandle();
  // The result's offset from WAIT_OBJECT_0 is the index in this array: 0 is the stop event, which
  // ends the sleep quietly, and 1 is processEnding, which throws.
  platform::WaitableObject* objects[] = {stop.get(), ending.get()};
  int error = 0;
  const uint32_t result = platform::WaitForObjects(objects, 2, false, milliseconds, &error);
  if (result == platform::WAIT_OBJECT_0 || result == platform::WAIT_TIMEOUT) return;
  if (result == platform::WAIT_OBJECT_0 + 1) throw ThreadException(kShutDown);
  ThrowWaitFailure(result, error);
}

void Win32Thread::WaitForEvent(const Event& event, uint32_t milliseconds) {
  const platform::WaitHandle awaited = event.GetHandle();
  const platform::WaitHandle stop = stopEvent_.GetHandle();
  const platform::WaitHandle ending = processEnding.GetHandle();
  // Index 0 is the awaited event, index 1 the stop event and index 2 processEnding.
  platform::WaitableObject* objects[] = {awaited.get(), stop.get(), ending.get()};
  int error = 0;
  const uint32_t result = platform::WaitForObjects(objects, 3, false, milliseconds, &error);
  switch (result) {
    case platform::WAIT_OBJECT_0:
      return;
    case platform::WAIT_OBJECT_0 + 1:
    case platform::WAIT_OBJECT_0 + 2:
      throw ThreadException(kShutDown);
    // Unlike Sleep, running out of time here is an error.
    case platform::WAIT_TIMEOUT:
      throw ThreadTimeoutException(
          "The maximum wait time has been exceeded during a call to "
          "Win32Thread::WaitForEvent().");
    default:
      ThrowWaitFailure(result, error);
  }
}

bool Win32Thread::IsRunning() const { return !stopEvent_.IsSignalled(); }

// processEnding is auto-reset, so each call releases only one waiting thread; ending several
// waiting threads takes one call per thread.
void Win32Thread::SignalProcessEnding() { processEnding.Activate(); }

// The stop event is manual-reset, so waiting on a thread that has already ended returns at once.
void Win32Thread::WaitForThread(const Thread& other, uint32_t milliseconds) {
  WaitForEvent(other.GetStopEvent(), milliseconds);
}

}  // namespace kw
