#pragma once

// A child process as a data source: what is put in goes to the child's
// standard input, what is read comes from its standard output. The command
// line is the path part of the location, split into arguments as Windows
// does (blanks separate, double quotes group; see platform/CommandLine.h) and
// run without a shell; the program is looked up in PATH when it holds no "/".
//
//   ExternalProcess cat(URL("/bin/cat"));
//   cat.Run();
//   cat.Put(Buffer("hello"));
//   Buffer echoed = cat.Read(5);
//   cat.CloseInput();                     // cat sees the end of its input
//
// The child shares the parent's standard error. The parent's own standard
// handles are never changed; Run still runs under one process-wide critical
// section, one start at a time.
// After Run the parent keeps only its own ends of the two pipes, so reads see
// the end of the data once the child has closed its output (ended).
//
// Not copyable; used by one thread at a time.

#include "host/Pipe.h"
#include "net/DataSource.h"
#include "net/URL.h"

namespace kw {

class ExternalProcess : public DataSource {
 public:
  explicit ExternalProcess(const URL& location);
  // Copying throws NotImplementedException "ExternalProcess::operator=() not
  // implemented.".
  ExternalProcess(const ExternalProcess& other);
  ExternalProcess& operator=(const ExternalProcess& other);
  // Closes both pipes (the child sees the end of its input); an ended child
  // is reaped, a running one once it ends.
  ~ExternalProcess() override;
  // Throws like copying.
  ExternalProcess* Clone() const override;

  // Starts the child. Fails with IOException "Could not create process in
  // ExternalProcess::CreateChildProcess()" when it cannot be started, and
  // with InvalidStateException "ExternalProcess::Run() may be called only
  // once." when it was started before.
  void Run();

  // From the child's standard output (see Pipe). Before Run:
  // InvalidStateException "ExternalProcess::Run() must be called before
  // reading.", since no one could ever write.
  Buffer Read(unsigned count) override;
  Buffer ReadAll() override;
  // To the child's standard input (see Pipe).
  void Append(const Buffer& data) override;
  // Throws NotImplementedException "ExternalProcess::Reset() has not been
  // implemented.".
  void Reset() override;

  // Waits at most milliseconds for the child's output to have data to read
  // (or to end); false when the time passed first. Before Run: as Read.
  bool AwaitOutput(long milliseconds);
  // Asks the child to end (SIGTERM); it is reaped once it has ended.
  void Terminate();
  // Ends the child at once (SIGKILL); it is reaped once it has ended.
  void Kill();
  // Reaps the child if it has ended, without waiting: true and its exit
  // status (as Wait gives it) in *status; false while it runs. True with -1
  // when it was not run or was waited for already.
  bool TryWait(int* status);
  // Closes the child's standard input, so that it sees the end of its input.
  void CloseInput();
  // Waits for the child to end; returns its exit status (128 + the signal
  // number when a signal ended it), or -1 when it was not run or was waited
  // for already.
  int Wait();
  // The child's process id; 0 before Run.
  int GetProcessId() const { return pid_; }

 private:
  void RequireRun() const;

  Pipe output_;  // the child writes, the parent reads
  Pipe input_;   // the parent writes, the child reads
  int pid_ = 0;
  bool waited_ = false;
};

}  // namespace kw
