#pragma once

// Runs the built kestrelward-agent as a child process for tests, with a
// clean environment whose user home is a folder of a temporary directory,
// so that no default path reaches the machine's own folders.
//
//   TemporaryDirectory directory;
//   ProgramRun run = RunAgentProgram({"--version"}, directory);
//   EXPECT_EQ(run.exitCode, 0);

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/ChildProcess.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw::test {

struct ProgramRun {
  int exitCode = -1;
  std::string out, err;
};

inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''"; else quoted += c;
  }
  return quoted + "'";
}

// The shell command that runs the agent with arguments; its output goes to
// the files "out" and "err" of directory, its user home is directory/user.
inline std::string AgentCommand(const std::vector<std::string>& arguments,
                                const TemporaryDirectory& directory,
                                const std::string& environment = "") {
  const std::string base = directory.Path().string();
  std::string command = "exec env -u KESTRELWARD_HOME -u STATE_DIRECTORY -u XDG_STATE_HOME HOME=" +
                        ShellQuote(base + "/user") + " " + environment + " " +
                        ShellQuote(KW_AGENT_PROGRAM);
  for (const std::string& argument : arguments) command += " " + ShellQuote(argument);
  return command + " </dev/null >" + ShellQuote(base + "/out") + " 2>" + ShellQuote(base + "/err");
}

// Starts the agent; returns its process id (the shell execs into it).
inline int StartAgentProgram(const std::vector<std::string>& arguments,
                             const TemporaryDirectory& directory,
                             const std::string& environment = "") {
  int pid = 0;
  const int error = platform::ChildProcess::Spawn(
      {"/bin/sh", "-c", AgentCommand(arguments, directory, environment)}, 0, 1, &pid);
  EXPECT_EQ(error, 0);
  return pid;
}

inline ProgramRun FinishAgentProgram(int pid, const TemporaryDirectory& directory) {
  ProgramRun run;
  run.exitCode = platform::ChildProcess::Wait(pid);
  run.out = directory.Read("out");
  run.err = directory.Read("err");
  return run;
}

inline ProgramRun RunAgentProgram(const std::vector<std::string>& arguments,
                                  const TemporaryDirectory& directory,
                                  const std::string& environment = "") {
  return FinishAgentProgram(StartAgentProgram(arguments, directory, environment), directory);
}

// Every entry below path, recursively (to check that nothing was written).
inline std::vector<std::string> EntriesBelow(const std::filesystem::path& path) {
  std::vector<std::string> entries;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ignored)) {
    entries.push_back(std::filesystem::relative(entry.path(), path).string());
  }
  return entries;
}

}  // namespace kw::test
