#pragma once

// The program's command line:
//
//   kestrelward-agent [run] [--home DIR] [--config FILE] [--host-root DIR]
//                     [--duration SECONDS | --once] [--check]
//   kestrelward-agent replay [--home DIR] --host-root DIR --step COMMAND [--cycles N]
//                     [--step-timeout SECONDS] [--config FILE]
//   kestrelward-agent status [--home DIR]
//   kestrelward-agent report [--home DIR] --out FILE.html
//   kestrelward-agent --help | --version
//
// Parsing only checks the form; nothing is read or written.

#include <optional>
#include <string>
#include <vector>

namespace kw::agent {

enum class AgentCommand { kRun, kReplay, kStatus, kReport, kHelp, kVersion };

struct AgentOptions {
  AgentCommand command = AgentCommand::kRun;
  std::optional<std::string> home;
  std::optional<std::string> config;
  // Seconds from the start to a clean stop (1 to 2^31 - 1).
  std::optional<long> duration;
  bool once = false;
  bool check = false;
  std::optional<std::string> out;
  // The root the host's files are read under (run, replay); "/" when none.
  std::optional<std::string> hostRoot;
  // replay: the command that prepares each cycle, the most cycles to run,
  // and the seconds one step may take.
  std::optional<std::string> step;
  std::optional<long> cycles;
  std::optional<long> stepTimeout;
};

struct CommandLineResult {
  AgentOptions options;
  // Empty when the command line is sound; otherwise why not.
  std::string error;
};

// Parses the arguments after the program's name.
CommandLineResult ParseAgentCommandLine(const std::vector<std::string>& arguments);

// The --help text: sub-commands, options, defaults, files and exit codes.
std::string AgentUsageText();
// The short form printed with a usage error.
std::string AgentUsageSummary();

}  // namespace kw::agent
