#pragma once

// The program's command line:
//
//   kestrelward-agent [run] [--home DIR] [--config FILE] [--duration SECONDS | --once] [--check]
//   kestrelward-agent status [--home DIR]
//   kestrelward-agent report [--home DIR] --out FILE.html
//   kestrelward-agent --help | --version
//
// Parsing only checks the form; nothing is read or written.

#include <optional>
#include <string>
#include <vector>

namespace kw::agent {

enum class AgentCommand { kRun, kStatus, kReport, kHelp, kVersion };

struct AgentOptions {
  AgentCommand command = AgentCommand::kRun;
  std::optional<std::string> home;
  std::optional<std::string> config;
  // Seconds from the start to a clean stop (1 to 2^31 - 1).
  std::optional<long> duration;
  bool once = false;
  bool check = false;
  std::optional<std::string> out;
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
