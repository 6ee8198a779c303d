/*
 * Runs the agent program end to end. It parses the command line, checks any host root, then
 * dispatches to help, version, status, report, the configuration check, replay or the live agent.
 * Help, version, status and report return before any configuration is loaded. Run and replay load
 * the given file or take the defaults, and a bad file ends with the usage exit code. RunAgent
 * prepares the process and the home in a fixed order, builds the monitor tree and hands it to an
 * AgentRunner, whose stop signals arrive through a SignalWaiter.
 */
#include "agent/AgentProgram.h"

#include <csignal>

#include "agent/AgentCommandLine.h"
#include "agent/AgentConfiguration.h"
#include "agent/AgentHome.h"
#include "agent/AgentReplay.h"
#include "agent/AgentReport.h"
#include "agent/AgentRunner.h"
#include "agent/AgentStatus.h"
#include "agent/AgentVersion.h"
#include "agent/ExitCode.h"
#include "foundation/String.h"
#include "host/ActivityLog.h"
#include "platform/Environment.h"
#include "platform/FileLock.h"
#include "platform/HostRoot.h"
#include "platform/ProcessExit.h"
#include "platform/ProcessIdentity.h"
#include "platform/SignalWaiter.h"

namespace kw::agent {
namespace {

// The signals that ask the agent to stop. RunAgent blocks them and receives them through the
// SignalWaiter instead.
const std::vector<int> kHandledSignals = {SIGTERM, SIGINT, SIGHUP};

std::string ResolveHome(const AgentOptions& options) {
  return ResolveAgentHome(
      options.home,
      [](const std::string& name) { return platform::EnvironmentValue(name); },
      platform::UserHome());
}

// Handed to the tree factory, the runner and the replay as their event writer.
void WriteEvent(const std::string& text) {
  try {
    ActivityLog().WriteLine(String(text.data(), static_cast<unsigned>(text.size())));
  } catch (...) {
    // An event log that cannot be written must not stop the agent.
  }
}

int RunAgent(const AgentOptions& options, const AgentConfiguration& configuration,
             const AgentTreeFactory& factory, std::ostream& out, std::ostream& err) {
  std::string root = "/";
  // RunAgentProgram has already accepted this root, so the returned message is not looked at; root
  // stays '/' without --host-root.
  if (options.hostRoot) CheckHostRoot(*options.hostRoot, &root);  // checked at the start
  const std::string home = ResolveHome(options);
  // Every file of the library lands in the home; set before any thread.
  platform::SetEnvironmentValue("KESTRELWARD_HOME", home);
  // Umask 077, so files created from here on are private to this user.
  platform::SetFileCreationMask(077);
  platform::BlockSignals(kHandledSignals);
  platform::IgnoreSignal(SIGPIPE);
  // The home is created and checked, then locked. lock lives until RunAgent returns, so the lock
  // is held for the whole run.
  std::string problem = PrepareAgentHome(home);
  platform::FileLock lock;
  if (problem.empty()) problem = LockAgentHome(home, &lock);
  if (!problem.empty()) {
    err << "kestrelward-agent: " << problem << "\n";
    return kExitFailure;
  }
  // Before the tree: every reader of the host reads under it.
  platform::SetHostRoot(root);
  RunSettings settings{configuration, options.config.value_or(""), home,
                       options.duration.value_or(0), root};
  std::unique_ptr<AgentTree> tree;
  try {
    // An exception from the factory ends the run with the failure code rather than propagating.
    tree = factory(configuration, home, &WriteEvent);
  } catch (...) {
    err << "kestrelward-agent: the monitor tree cannot be built\n";
    return kExitFailure;
  }
  AgentRunner runner(std::move(settings), std::move(tree), &WriteEvent, &platform::EndProcess);
  // Each handled signal is forwarded to runner.OnSignal. The waiter is made after the runner, so
  // the runner exists before any signal can reach it.
  platform::SignalWaiter waiter(kHandledSignals, [&runner](int signal) { runner.OnSignal(signal); });
  // With --once the runner's output lines are gathered and written in one piece after the cycle.
  if (options.once) {
    std::string lines;
    const int code = runner.RunOnce(&lines);
    out << lines << std::flush;
    return code;
  }
  return runner.Run();
}

}  // namespace

int RunAgentProgram(const std::vector<std::string>& arguments, const AgentTreeFactory& factory,
                    std::ostream& out, std::ostream& err) {
  const CommandLineResult parsed = ParseAgentCommandLine(arguments);
  // A parse error prints the reason and the short usage, and exits with the usage code.
  if (!parsed.error.empty()) {
    err << "kestrelward-agent: " << parsed.error << "\n" << AgentUsageSummary();
    return kExitUsage;
  }
  const AgentOptions& options = parsed.options;
  // The host root is checked before dispatch, so a bad root is a usage error even with --check.
  if (options.hostRoot) {
    std::string root;
    if (const std::string problem = CheckHostRoot(*options.hostRoot, &root); !problem.empty()) {
      err << "kestrelward-agent: " << problem << "\n" << AgentUsageSummary();
      return kExitUsage;
    }
  }
  switch (options.command) {
    case AgentCommand::kHelp: out << AgentUsageText(); return kExitStopped;
    case AgentCommand::kVersion: out << AgentVersionText() << "\n"; return kExitStopped;
    case AgentCommand::kStatus: {
      std::string text;
      const int code = RunStatusCommand(ResolveHome(options), &text);
      out << text;
      return code;
    }
    case AgentCommand::kReport: {
      const std::string error = WriteAgentReport(ResolveHome(options), *options.out);
      if (error.empty()) return kExitStopped;
      err << "kestrelward-agent: report not written: " << error << "\n";
      return kExitFailure;
    }
    case AgentCommand::kRun:
    case AgentCommand::kReplay: break;
  }
  // Without --config the defaults are used and error stays empty.
  ConfigurationResult configuration;
  if (options.config) {
    configuration = LoadAgentConfiguration(*options.config);
  } else {
    configuration.configuration = DefaultAgentConfiguration();
  }
  if (!configuration.error.empty()) {
    err << configuration.error << "\n";
    return kExitUsage;
  }
  // --check prints the configuration and the tree, and returns before any home is resolved or
  // written.
  if (options.check) {
    out << "# Effective configuration ("
        << (options.config ? *options.config : std::string("built-in defaults")) << ")\n"
        << FormatAgentConfiguration(configuration.configuration) << "\n"
        << DescribeAgentTree(configuration.configuration);
    return kExitStopped;
  }
  if (options.command == AgentCommand::kReplay) {
    // An unset --cycles becomes 0 and an unset --step-timeout becomes 60 seconds. hostRoot and
    // step are present, because Finish requires both for replay.
    ReplaySettings settings{configuration.configuration, options.config.value_or(""),
                            ResolveHome(options), *options.hostRoot, *options.step,
                            options.cycles.value_or(0), options.stepTimeout.value_or(60)};
    platform::IgnoreSignal(SIGPIPE);
    return RunAgentReplay(settings, factory, &WriteEvent, out, err);
  }
  return RunAgent(options, configuration.configuration, factory, out, err);
}

}  // namespace kw::agent
