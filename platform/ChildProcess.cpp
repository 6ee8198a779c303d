/*
 * Starts child processes with posix_spawnp, with the given descriptors as standard input and
 * output and a signal mask and signal actions reset for the child, and maps waitpid results to
 * exit codes. A process-wide list, guarded by its own mutex, keeps released children that were
 * still running. Each Spawn and Release polls that list without blocking and drops every entry
 * that has been reaped or is no longer a child. Wait, TryWait, Kill and Terminate work on a pid
 * the caller still holds.
 */
#include "platform/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "platform/Interrupted.h"

extern char** environ;

namespace kw::platform {

namespace {

// Allocated once and never destroyed, so no destructor runs for it at process exit; Pending below
// is built the same way.
std::mutex& PendingMutex() {
  static std::mutex* const mutex = new std::mutex;
  return *mutex;
}

// Released children that had not ended yet.
std::vector<pid_t>& Pending() {
  static auto* const pending = new std::vector<pid_t>;
  return *pending;
}

// Used as the remove_if predicate, so testing a pid also reaps it: waitpid gives 0 while the child
// runs, its pid once it is reaped, and -1 when it is not a child.
bool HasEnded(pid_t pid) {
  int status;
  const pid_t reaped = RetryOnInterrupt([&] { return waitpid(pid, &status, WNOHANG); });
  return reaped != 0;  // reaped, or not (or no longer) our child
}

void ReapEnded() {
  std::lock_guard<std::mutex> lock(PendingMutex());
  auto& pending = Pending();
  // The erase-remove pass keeps only the children that are still running.
  pending.erase(std::remove_if(pending.begin(), pending.end(), HasEnded), pending.end());
}

class SpawnActions {
 public:
  // error_ keeps an init failure: Redirect returns it before adding anything, and the destructor
  // destroys only what was initialised.
  SpawnActions() { error_ = posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() {
    if (error_ == 0) posix_spawn_file_actions_destroy(&actions_);
  }
  int Redirect(int from, int to) {
    if (error_ != 0) return error_;
    return posix_spawn_file_actions_adddup2(&actions_, from, to);
  }
  const posix_spawn_file_actions_t* Get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  int error_;
};

// The child starts with no signal blocked and every signal at its default
// action: a parent that blocks or ignores signals for its own handling (and
// the thread that starts the child may) must not hand that on, or the child
// may never see SIGTERM.
class SpawnAttributes {
 public:
  // Each step runs only if the one before it succeeded. initialized_ is kept apart from error_
  // because a later step can fail after init succeeded, and destroy is still owed then.
  SpawnAttributes() {
    error_ = posix_spawnattr_init(&attributes_);
    initialized_ = error_ == 0;
    if (!initialized_) return;
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    error_ = posix_spawnattr_setsigmask(&attributes_, &none);
    if (error_ == 0) error_ = posix_spawnattr_setsigdefault(&attributes_, &all);
    if (error_ == 0) {
      // The flags make posix_spawn apply the mask and the default set; without them both settings
      // are ignored.
      error_ =
          posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
  }
  ~SpawnAttributes() {
    if (initialized_) posix_spawnattr_destroy(&attributes_);
  }
  int Error() const { return error_; }
  const posix_spawnattr_t* Get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
  int error_;
  bool initialized_;
};

}  // namespace

int ChildProcess::Spawn(const std::vector<std::string>& arguments, int standardInput,
                        int standardOutput, int* pid) {
  // Reaps released children that have ended before starting a new one.
  ReapEnded();
  if (arguments.empty() || arguments[0].empty()) return ENOENT;
  SpawnActions actions;
  if (int error = actions.Redirect(standardInput, STDIN_FILENO); error != 0) return error;
  if (int error = actions.Redirect(standardOutput, STDOUT_FILENO); error != 0) return error;
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  // posix_spawnp takes char* const[]; the pointers stay valid because arguments outlives the call.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  // exec needs the list to end with a null pointer.
  argv.push_back(nullptr);
  const SpawnAttributes attributes;
  if (attributes.Error() != 0) return attributes.Error();
  pid_t started;
  // posix_spawnp searches PATH when argv[0] has no slash; environ passes on the parent's
  // environment.
  const int error =
      posix_spawnp(&started, argv[0], actions.Get(), attributes.Get(), argv.data(), environ);
  if (error != 0) return error;
  *pid = started;
  return 0;
}

void ChildProcess::Release(int pid) {
  // Only pids above zero are checked, because waitpid with 0 or a negative pid waits for a process
  // group. A child that has already ended is reaped right here and is not queued.
  if (pid > 0 && !HasEnded(pid)) {
    std::lock_guard<std::mutex> lock(PendingMutex());
    Pending().push_back(pid);
  }
  ReapEnded();
}

namespace {

int ExitStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // For example exit(3) gives 3, a SIGKILL (9) gives 137, and any other status gives -1.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace

int ChildProcess::Wait(int pid) {
  int status;
  const pid_t reaped = RetryOnInterrupt([&] { return waitpid(pid, &status, 0); });
  // A result other than pid, such as -1 for something that is not a child, gives -1.
  return reaped == pid ? ExitStatus(status) : -1;
}

bool ChildProcess::TryWait(int pid, int* status) {
  int raw;
  const pid_t reaped = RetryOnInterrupt([&] { return waitpid(pid, &raw, WNOHANG); });
  // 0 from WNOHANG means the child still runs, and *status is left untouched.
  if (reaped == 0) return false;
  *status = reaped == pid ? ExitStatus(raw) : -1;
  return true;
}

int ChildProcess::Kill(int pid) {
  // Pids of 0 or below are refused, because kill would then signal a process group or every
  // process.
  if (pid <= 0) return ESRCH;
  return kill(pid, SIGKILL) == 0 ? 0 : errno;
}

int ChildProcess::Terminate(int pid) {
  if (pid <= 0) return ESRCH;
  return kill(pid, SIGTERM) == 0 ? 0 : errno;
}

}  // namespace kw::platform
