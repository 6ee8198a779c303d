/*
 * Tests the agent's command-line parsing directly on argument vectors. It also runs the program in
 * a temporary directory to check bad arguments, help and version output. Each table case is traced
 * with its arguments, so a failure names the line that caused it.
 */
#include "agent/AgentCommandLine.h"

#include <gtest/gtest.h>

#include "agent/AgentVersion.h"
#include "tests/agent/AgentProgramTesting.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {
using namespace kw::test;
using agent::AgentCommand;

TEST(AgentCommandLineTest, SoundCommandLines) {
  struct Case {
    std::vector<std::string> arguments;
    AgentCommand command;
    long duration;  // 0: none
    bool once, check;
  };
  // 2147483647 is accepted as a duration, while the bad-line test below rejects 2147483648, which
  // pins the upper bound.
  const Case cases[] = {
      {{}, AgentCommand::kRun, 0, false, false},
      {{"run"}, AgentCommand::kRun, 0, false, false},
      {{"--duration", "1"}, AgentCommand::kRun, 1, false, false},
      {{"run", "--duration", "2147483647", "--check"}, AgentCommand::kRun, 2147483647, false, true},
      {{"--once", "--home", "/h", "--config", "/c"}, AgentCommand::kRun, 0, true, false},
      {{"--once", "--host-root", "/r"}, AgentCommand::kRun, 0, true, false},
      {{"replay", "--host-root", "/r", "--step", "s"}, AgentCommand::kReplay, 0, false, false},
      {{"status", "--home", "/h"}, AgentCommand::kStatus, 0, false, false},
      {{"report", "--out", "r.html"}, AgentCommand::kReport, 0, false, false},
      {{"--help"}, AgentCommand::kHelp, 0, false, false},
      {{"--version"}, AgentCommand::kVersion, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const agent::CommandLineResult result = agent::ParseAgentCommandLine(c.arguments);
    // ASSERT returns from the whole test, so the first case that fails to parse stops the
    // remaining cases.
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.options.command, c.command);
    EXPECT_EQ(result.options.duration.value_or(0), c.duration);
    EXPECT_EQ(result.options.once, c.once);
    EXPECT_EQ(result.options.check, c.check);
  }
  // Case has no fields for paths, so home and config are checked here, apart from the table.
  const agent::AgentOptions options =
      agent::ParseAgentCommandLine({"--home", "/h", "--config", "/c"}).options;
  EXPECT_EQ(options.home.value_or(""), "/h");
  EXPECT_EQ(options.config.value_or(""), "/c");
  // The step keeps its quotes and its blank, which shows that one argument is passed through
  // whole.
  const agent::AgentOptions replay =
      agent::ParseAgentCommandLine({"replay", "--home", "/h", "--host-root", "/r", "--step",
                                    "step \"a b\"", "--cycles", "7", "--step-timeout", "3",
                                    "--config", "/c"})
          .options;
  EXPECT_EQ(replay.hostRoot.value_or(""), "/r");
  EXPECT_EQ(replay.step.value_or(""), "step \"a b\"");
  EXPECT_EQ(replay.cycles.value_or(0), 7);
  EXPECT_EQ(replay.stepTimeout.value_or(0), 3);
  EXPECT_EQ(replay.config.value_or(""), "/c");
}

// Each bad command line: the usage on standard error, exit 2, and nothing
// made in the (would-be default) home or anywhere else.
TEST(AgentCommandLineTest, BadCommandLinesExitTwoAndWriteNothing) {
  // The cases cover unknown commands and options, options given to the wrong command, missing or
  // malformed values, durations out of range, options given twice or clashing, and host roots that
  // are not directories.
  const std::vector<std::vector<std::string>> cases = {
      {"frobnicate"},
      {"--frobnicate"},
      {"run", "--out", "x.html"},
      {"status", "--duration", "5"},
      {"report"},
      {"report", "--out"},
      {"--home"},
      {"--config"},
      {"--duration"},
      {"--duration", "0"},
      {"--duration", "-1"},
      {"--duration", "10s"},
      {"--duration", "2147483648"},
      {"--duration", ""},
      {"--once", "--duration", "5"},
      {"--home", "a", "--home", "b"},
      {"--version", "--help"},
      {"run", "extra"},
      {"status", "--host-root", "/"},
      {"replay", "--step", "s"},
      {"replay", "--host-root", "/"},
      {"replay", "--host-root", "/", "--step", "s", "--once"},
      {"replay", "--host-root", "/", "--step", "s", "--cycles", "0"},
      {"replay", "--host-root", "/", "--step", "s", "--step-timeout", "x"},
      {"replay", "--host-root", "/", "--step", "s", "--check"},
      // A host root that is no directory is a usage error too.
      {"--once", "--host-root", "/nonexistent-host-root"},
      {"replay", "--host-root", "/etc/passwd", "--step", "s"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    // Each case gets a fresh directory, so files left by one case cannot affect the next.
    TemporaryDirectory directory;
    const ProgramRun run = RunAgentProgram(arguments, directory);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("usage: kestrelward-agent"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    // The directory may hold only the entries err and out; a home, a report or any other file
    // would show up here.
    EXPECT_EQ(EntriesBelow(directory.Path()), (std::vector<std::string>{"err", "out"}));
  }
}

TEST(AgentCommandLineTest, HelpAndVersion) {
  TemporaryDirectory directory;
  ProgramRun run = RunAgentProgram({"--version"}, directory);
  EXPECT_EQ(run.exitCode, 0);
  // The exact version line is fixed, and it must also equal AgentVersionText followed by a
  // newline.
  EXPECT_EQ(run.out, "kestrelward-agent 1.0.0.0 (Kestrelward Lanthor v.1.0.0.0)\n");
  EXPECT_EQ(agent::AgentVersionText() + "\n", run.out);

  run = RunAgentProgram({"--help"}, directory);
  EXPECT_EQ(run.exitCode, 0);
  // The help text must contain every command, option, default path, file name and exit-code text
  // listed here.
  for (const char* part : {"status", "report", "replay", "--host-root DIR", "--step COMMAND",
                           "--cycles N", "--step-timeout SECONDS", "--home DIR",
                           "--duration SECONDS", "--once",
                           "--check", "~/.local/state/kestrelward", "KestrelwardMonitoring.kwl",
                           "KestrelwardEventLog.kwl", "255", "128+N"}) {
    EXPECT_NE(run.out.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace kw
