#include "concurrency/Runnable.h"

#include "concurrency/FailureSink.h"
#include "concurrency/Thread.h"
#include "foundation/Exception.h"
#include "platform/NativeThread.h"

namespace kw {

void Runnable::Activate() {
  try {
    Run();
  } catch (const Exception& failure) {
    ReportFailure(String("Error ocurred while running a child thread in Runnable::Activate(). "
                         "Stack trace follows: ") +
                  failure.StackTrace(","));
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
