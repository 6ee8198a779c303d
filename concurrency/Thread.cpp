#include "concurrency/Thread.h"

#include "concurrency/Win32Thread.h"

namespace kw {

// Never destroyed: detached threads may still wait on it while the process
// ends.
Event& Thread::processEnding = *new Event();

Thread* Thread::NewThread() { return new Win32Thread(); }

Thread* Thread::NewThread(Runnable* runnable) { return new Win32Thread(runnable); }

Thread* Thread::CurrentThread() { return Win32Thread::WrapCurrentThread(); }

bool Thread::IsShutDown(const Exception& failure) { return Win32Thread::IsShutDown(failure); }

}  // namespace kw
