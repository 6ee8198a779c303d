#include "concurrency/Runnable.h"

#include "concurrency/Thread.h"
#include "foundation/Exception.h"
#include "host/ActivityLog.h"
#include "platform/NativeThread.h"

namespace kw {

namespace {

// Writes one line to the event log. A worker must end cleanly even when the
// log cannot be written, so a failure of the log itself is dropped.
void LogQuietly(const String& text) {
  try {
    ActivityLog().WriteLine(text);
  } catch (...) {
  }
}

}  // namespace

void Runnable::Activate() {
  try {
    Run();
  } catch (const Exception& failure) {
    LogQuietly(String("Error ocurred while running a child thread in Runnable::Activate(). "
                      "Stack trace follows: ") +
               failure.StackTrace(","));
  } catch (...) {
    LogQuietly("Unidentified error ocurred while running a child thread in Runnable::Activate().");
  }
  if (platform::ThisThread::TerminationRequested()) return;
  try {
    if (thread_ != nullptr) thread_->GetStopEvent().Activate();
  } catch (const Exception& failure) {
    LogQuietly(String("Error ocurred while exiting a child thread. Stack trace follows: ") +
               failure.StackTrace(","));
  } catch (...) {
    LogQuietly("Unidentified native error ocurred while exiting a child thread.");
  }
}

}  // namespace kw
