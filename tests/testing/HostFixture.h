#pragma once

// Fixture host roots written by tests/testing/host_fixture.py (run by
// /usr/bin/python3): proc/, etc/, var/run/utmp and watched folders in the
// kernel's and the C library's formats, from a compact JSON description.
// See the script's help for the description and scenario formats.
//
//   TemporaryDirectory directory;
//   const fs::path root = directory.Path() / "root";
//   WriteHostRoot(R"({"time": 1767225600, "processes": [...]})", root);
//   platform::ScopedHostRoot host(root.string());
//
//   std::string line = StepHostRoot("small", root);   // "1 1767225600"; "" at the end

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"
#include "platform/FileDescriptor.h"
#include "tests/testing/PeerProcess.h"

namespace kw::test {

// Runs the generator with arguments and returns its standard output; throws
// std::runtime_error when it cannot start or fails.
inline std::string RunHostFixture(const std::vector<std::string>& arguments) {
  std::vector<std::string> command{kSystemPython, TestScriptPath("host_fixture.py")};
  command.insert(command.end(), arguments.begin(), arguments.end());
  int pipe[2];
  if (platform::CreatePipe(pipe) != 0) throw std::runtime_error("no pipe for host_fixture.py");
  int pid = 0;
  const int error = platform::ChildProcess::Spawn(command, 0, pipe[1], &pid);
  platform::CloseDescriptor(pipe[1]);
  if (error != 0) {
    platform::CloseDescriptor(pipe[0]);
    throw std::runtime_error("cannot start host_fixture.py: errno " + std::to_string(error));
  }
  std::string output;
  char chunk[4096];
  size_t done = 0;
  while (platform::ReadDescriptor(pipe[0], chunk, sizeof chunk, &done) == 0 && done > 0) {
    output.append(chunk, done);
  }
  platform::CloseDescriptor(pipe[0]);
  const int status = platform::ChildProcess::Wait(pid);
  if (status != 0) {
    throw std::runtime_error("host_fixture.py failed (exit " + std::to_string(status) + ")");
  }
  return output;
}

// Writes the host described by the JSON text descriptionJson to root (the
// description is kept beside it, in root + ".json").
inline void WriteHostRoot(const std::string& descriptionJson, const std::filesystem::path& root) {
  const std::string description = root.string() + ".json";
  std::ofstream(description, std::ios::binary) << descriptionJson;
  RunHostFixture({"write", description, root.string()});
}

// Applies the next cycle of scenario (a ready-made one's name or a JSON
// file) to root; the step's line "CYCLE UNIXTIME" without its "\n", or ""
// once the history is over.
inline std::string StepHostRoot(const std::string& scenario, const std::filesystem::path& root) {
  std::string line = RunHostFixture({"step", scenario, root.string()});
  while (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

}  // namespace kw::test
