/*
 * Runs a child process over two pipes. Run starts it at most once under RunSection, records pid_
 * and closes the ends the child now holds. Read, ReadAll and AwaitOutput require Run first.
 * Terminate, Kill, TryWait and Wait act only while pid_ is set and waited_ is false, so no signal
 * or wait reaches a child already reaped. The destructor closes the parent's ends and releases a
 * child not yet reaped.
 */
#include "host/ExternalProcess.h"

#include <cerrno>

#include "concurrency/CriticalSection.h"
#include "concurrency/LockEntry.h"
#include "foundation/Exception.h"
#include "platform/ChildProcess.h"
#include "platform/CommandLine.h"
#include "platform/FileDescriptor.h"
#include "serialization/TextView.h"

namespace kw {

namespace {

// Shared by the copy constructor, assignment and Clone, which all throw it.
const char kCopyRefused[] = "ExternalProcess::operator=() not implemented.";

// Serialises Run across the process. Never destroyed: a Run may still be
// under way on another thread while the process ends.
CriticalSection& RunSection() {
  static CriticalSection* const section = new CriticalSection();
  return *section;
}

}  // namespace

ExternalProcess::ExternalProcess(const URL& location) : DataSource(location) {}

// The base is copied and then the throw ends construction, so no copy of the object ever exists.
ExternalProcess::ExternalProcess(const ExternalProcess& other) : DataSource(other) {
  throw NotImplementedException(kCopyRefused);
}

ExternalProcess& ExternalProcess::operator=(const ExternalProcess&) {
  throw NotImplementedException(kCopyRefused);
}

ExternalProcess::~ExternalProcess() {
  input_.GetWriteHandle().Close();
  output_.GetReadHandle().Close();
  // Only a started child not reaped by Wait or TryWait is handed to Release.
  if (pid_ > 0 && !waited_) platform::ChildProcess::Release(pid_);
}

ExternalProcess* ExternalProcess::Clone() const { throw NotImplementedException(kCopyRefused); }

void ExternalProcess::Run() {
  LockEntry<CriticalSection> entry(RunSection());
  // Checked under the lock, so two threads calling Run cannot both spawn.
  if (pid_ > 0) throw InvalidStateException("ExternalProcess::Run() may be called only once.");
  // The arguments come from the location's path only.
  const auto arguments = platform::SplitCommandLine(ViewOf(GetLocation().GetPath()));
  int pid = 0;
  if (platform::ChildProcess::Spawn(arguments, input_.GetReadHandle().GetDescriptor(),
                                    output_.GetWriteHandle().GetDescriptor(), &pid) != 0) {
    throw IOException("Could not create process in ExternalProcess::CreateChildProcess()");
  }
  pid_ = pid;
  // The child holds these ends now; the parent's copies would keep the pipes
  // from ever reporting their end.
  input_.GetReadHandle().Close();
  output_.GetWriteHandle().Close();
}

void ExternalProcess::RequireRun() const {
  if (pid_ == 0) {
    throw InvalidStateException("ExternalProcess::Run() must be called before reading.");
  }
}

Buffer ExternalProcess::Read(unsigned count) {
  RequireRun();
  return output_.Read(count);
}

Buffer ExternalProcess::ReadAll() {
  RequireRun();
  return output_.ReadAll();
}

bool ExternalProcess::AwaitOutput(long milliseconds) {
  RequireRun();
  const int error =
      platform::AwaitReadable(output_.GetReadHandle().GetDescriptor(), milliseconds);
  // ETIMEDOUT means nothing arrived in time; any other nonzero error is a failure; 0 means data or
  // the end is there.
  if (error == ETIMEDOUT) return false;
  if (error != 0) throw IOException("Could not read from Pipe.");
  return true;
}

void ExternalProcess::Terminate() {
  if (pid_ > 0 && !waited_) platform::ChildProcess::Terminate(pid_);
}

void ExternalProcess::Kill() {
  if (pid_ > 0 && !waited_) platform::ChildProcess::Kill(pid_);
}

// waited_ becomes true only when TryWait reports the child reaped; later calls return true with
// -1.
bool ExternalProcess::TryWait(int* status) {
  if (pid_ == 0 || waited_) {
    *status = -1;
    return true;
  }
  waited_ = platform::ChildProcess::TryWait(pid_, status);
  return waited_;
}

void ExternalProcess::Append(const Buffer& data) { input_.Append(data); }

void ExternalProcess::Reset() {
  throw NotImplementedException("ExternalProcess::Reset() has not been implemented.");
}

void ExternalProcess::CloseInput() { input_.CloseWrite(); }

int ExternalProcess::Wait() {
  // waited_ is set before waiting, so a second Wait returns -1 instead of waiting on the same id
  // again.
  if (pid_ == 0 || waited_) return -1;
  waited_ = true;
  return platform::ChildProcess::Wait(pid_);
}

}  // namespace kw
