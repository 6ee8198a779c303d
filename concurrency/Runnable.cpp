#include "concurrency/Runnable.h"

#include "concurrency/FailureSink.h"
#include "concurrency/Thread.h"
#include "foundation/Exception.h"
#include "platform/NativeThread.h"

namespace kw {

bool Runnable::StoppedAsAsked(const Exception& failure) const {
  // A thread stopped by force may be gone with its owner: leave it alone.
  return Thread::IsShutDown(failure) && !platform::ThisThread::TerminationRequested() &&
         thread_ != nullptr && !thread_->IsRunning();
}

void Runnable::Activate() {
  try {
    Run();
  } catch (const Exception& failure) {
    // A wait ended by the stop this thread was asked for is how a worker
    // ends, not a failure.
    if (!StoppedAsAsked(failure)) {
      ReportFailure(String("Error ocurred while running a child thread in Runnable::Activate(). "
                           "Stack trace follows: ") +
                    failure.StackTrace(","));
    }
  } catch (...) {
    ReportFailure(
        "Unidentified error ocurred while running a child thread in Runnable::Activate().");
  }
  if (platform::ThisThread::TerminationRequested()) return;
  try {
    if (thread_ != nullptr) thread_->GetStopEvent().Activate();
  } catch (const Exception& failure) {
    ReportFailure(String("Error ocurred while exiting a child thread. Stack trace follows: ") +
                  failure.StackTrace(","));
  } catch (...) {
    ReportFailure("Unidentified native error ocurred while exiting a child thread.");
  }
}

}  // namespace kw
