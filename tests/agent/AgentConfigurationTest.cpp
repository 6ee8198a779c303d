/*
 * Tests the agent configuration parser and formatter. The shipped packaging file must match the
 * built-in defaults, and lenient syntax must be accepted. Each error message must give file, line,
 * key and section exactly. Through the program, invalid or unreadable files must exit with status
 * 2 and leave nothing behind. Configurations are compared by their formatted text.
 */
#include "agent/AgentConfiguration.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/agent/AgentProgramTesting.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {
using namespace kw::test;

std::string ShippedConfiguration() {
  // The file is read in binary mode so its line ends reach the parser unchanged; KW_SOURCE_DIR
  // locates the source tree.
  std::ifstream file(std::string(KW_SOURCE_DIR) + "/packaging/agent.conf", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(AgentConfigurationTest, ShippedFileEqualsTheBuiltInDefaults) {
  const agent::ConfigurationResult shipped =
      agent::ParseAgentConfiguration(ShippedConfiguration(), "agent.conf");
  ASSERT_EQ(shipped.error, "");
  // The two configurations are compared through their formatted text, which serves as the equality
  // check.
  EXPECT_EQ(agent::FormatAgentConfiguration(shipped.configuration),
            agent::FormatAgentConfiguration(agent::DefaultAgentConfiguration()));
}

TEST(AgentConfigurationTest, CheckPrintsTheSameForTheShippedFileAndTheDefaults) {
  TemporaryDirectory directory;
  const ProgramRun defaults = RunAgentProgram({"--check"}, directory);
  const ProgramRun shipped = RunAgentProgram(
      {"--check", "--config", std::string(KW_SOURCE_DIR) + "/packaging/agent.conf"}, directory);
  ASSERT_EQ(defaults.exitCode, 0) << defaults.err;
  ASSERT_EQ(shipped.exitCode, 0) << shipped.err;
  // Only the first line names the source.
  EXPECT_EQ(defaults.out.substr(defaults.out.find('\n')), shipped.out.substr(shipped.out.find('\n')));
  // The default output must include the commented heading of the folder monitor section.
  EXPECT_NE(defaults.out.find("#   Windows Folder (Monitor + FolderWatcher"), std::string::npos);
  // --check writes nothing: not even the home.
  EXPECT_EQ(EntriesBelow(directory.Path()), (std::vector<std::string>{"err", "out"}));
  // Its output reads back as a configuration.
  EXPECT_EQ(agent::ParseAgentConfiguration(defaults.out, "check").error, "");
}

TEST(AgentConfigurationTest, FormsTheParserAccepts) {
  // The text mixes CRLF and LF line ends, leading and trailing blanks and tabs, indented comments,
  // a blank line and no final line end.
  const std::string text =
      "# comment\r\n"
      "  [agent]  \r\n"
      "\tstart-stagger\t=  3 \r\n"
      "   # indented comment\n"
      "\n"
      "[Windows Folder]\n"
      "folder = /srv/a\n"
      "folder = ~/b\n"
      "watch-changes = no\n"
      "[Running Processes]\n"
      "enabled = no\n"
      "[alerts]\n"
      "threshold = off\n"
      "interval = 60";  // no line end at the end of the file
  const agent::ConfigurationResult result = agent::ParseAgentConfiguration(text, "f");
  ASSERT_EQ(result.error, "");
  const agent::AgentConfiguration& c = result.configuration;
  EXPECT_EQ(c.startStagger, 3);
  // The text does not set stop-limit, so it keeps its default of 5.
  EXPECT_EQ(c.stopLimit, 5);
  EXPECT_EQ(c.folders, (std::vector<std::string>{"/srv/a", "~/b"}));  // replaced, not added
  EXPECT_FALSE(c.watchChanges);
  EXPECT_FALSE(c.IsEnabled("Running Processes"));
  // A section that the text does not mention stays enabled.
  EXPECT_TRUE(c.IsEnabled("System Users"));
  EXPECT_EQ(c.locations, agent::DefaultAgentConfiguration().locations);
  // The value "off" leaves the threshold unset.
  EXPECT_FALSE(c.alertThreshold.has_value());
  EXPECT_EQ(c.alertInterval, 60);
  // Formatting and parsing give the same configuration back.
  const agent::ConfigurationResult again =
      agent::ParseAgentConfiguration(agent::FormatAgentConfiguration(c), "g");
  ASSERT_EQ(again.error, "");
  EXPECT_EQ(agent::FormatAgentConfiguration(again.configuration), agent::FormatAgentConfiguration(c));
}

TEST(AgentConfigurationTest, ErrorsNameFileLineKeyAndSection) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"start-stagger = 1\n", "f:1: key 'start-stagger' in []: outside any section"},
      {"[agent]\nstart-stagger = 0\n",
       "f:2: key 'start-stagger' in [agent]: '0' is not a whole number of seconds from 1 to 5"},
      {"[agent]\nstart-stagger = 6\n",
       "f:2: key 'start-stagger' in [agent]: '6' is not a whole number of seconds from 1 to 5"},
      {"[agent]\nstop-limit = 61\n",
       "f:2: key 'stop-limit' in [agent]: '61' is not a whole number of seconds from 1 to 60"},
      {"[agent]\nstatus-period = 1.5\n",
       "f:2: key 'status-period' in [agent]: '1.5' is not a whole number of seconds from 1 to 3600"},
      {"[agent]\nstatus-period = -3\n",
       "f:2: key 'status-period' in [agent]: '-3' is not a whole number of seconds from 1 to 3600"},
      {"[agent]\nstop-limit = 5\nstop-limit = 6\n", "f:3: key 'stop-limit' in [agent]: given twice"},
      {"[agent]\nspeed = 1\n", "f:2: key 'speed' in [agent]: unknown key"},
      {"[agent]\nstop-limit\n", "f:2: key 'stop-limit' in [agent]: not of the form key = value"},
      {"[agent]\nstop-limit =\n", "f:2: key 'stop-limit' in [agent]: has no value"},
      {"\n[Windows  Folder]\n",
       "f:2: key '' in [Windows  Folder]: unknown section (sections: agent, alerts, or a monitor "
       "label)"},
      {"[Scanner]\nenabled = yes\n",
       "f:1: key '' in [Scanner]: unknown section (sections: agent, alerts, or a monitor label)"},
      {"[agent\n", "f:1: key '' in []: section header '[agent' lacks ]"},
      {"[System Users]\nenabled = true\n", "f:2: key 'enabled' in [System Users]: 'true' is neither yes nor no"},
      {"[System Users]\nenabled = yes\nenabled = no\n",
       "f:3: key 'enabled' in [System Users]: given twice"},
      {"[System Users]\nfolder = /x\n", "f:2: key 'folder' in [System Users]: unknown key"},
      {"[Windows Folder]\nfolder = relative/x\n",
       "f:2: key 'folder' in [Windows Folder]: 'relative/x' is neither an absolute path nor starts "
       "with ~/"},
      {"[Windows Folder]\nwatch-changes = yes\nwatch-changes = yes\n",
       "f:3: key 'watch-changes' in [Windows Folder]: given twice"},
      {"[Autorun Registry]\nlocation = ~user/x\n",
       "f:2: key 'location' in [Autorun Registry]: '~user/x' is neither an absolute path nor "
       "starts with ~/"},
      {"[alerts]\nthreshold = nan\n",
       "f:2: key 'threshold' in [alerts]: 'nan' is neither a rating of 0 or more nor off"},
      {"[alerts]\nthreshold = 2x\n",
       "f:2: key 'threshold' in [alerts]: '2x' is neither a rating of 0 or more nor off"},
      {"[alerts]\ninterval = 0\n",
       "f:2: key 'interval' in [alerts]: '0' is not a whole number of seconds from 1 to 86400"},
      {std::string("[agent]\nstop-limit = 5\0\n", 23), "f:2: key '' in [agent]: holds a NUL byte"},
      {std::string(1 << 20, '#') + "\n", "f:0: key '' in []: the file is larger than 1 MiB"},
  };
  for (const Case& c : cases) {
    // The trace is cut to 80 characters so that the 1 MiB case does not flood the output.
    SCOPED_TRACE(c.text.substr(0, 80));
    EXPECT_EQ(agent::ParseAgentConfiguration(c.text, "f").error, c.message);
  }
}

// Configuration errors through the program: the message on standard error,
// exit 2, no home made.
TEST(AgentConfigurationTest, ProgramExitsTwoOnConfigurationErrors) {
  TemporaryDirectory files;
  files.Write("bad.conf", "[agent]\nstop-limit = 0\n");
  // The file holds (1 << 20) + 1 newlines, one byte over the limit.
  files.Write("big.conf", std::string((1 << 20) + 1, '\n'));
  // The explicit length keeps the NUL, where a C string would end at it.
  files.Write("nul.conf", std::string("[agent]\0", 8));
  const std::string base = files.Path().string() + "/";
  const std::pair<std::string, std::string> cases[] = {
      {base + "bad.conf", base + "bad.conf:2: key 'stop-limit' in [agent]: "},
      {base + "big.conf", base + "big.conf:0: key '' in []: the file is larger than 1 MiB"},
      {base + "nul.conf", base + "nul.conf:1: key '' in []: holds a NUL byte"},
      {base + "missing.conf",
       base + "missing.conf:0: key '' in []: cannot be read (No such file or directory)"},
      {base, base + ":0: key '' in []: cannot be read (it is a directory)"},
  };
  for (const auto& [path, message] : cases) {
    SCOPED_TRACE(path);
    TemporaryDirectory directory;
    // The home is placed inside the observed directory, so creating it would show up in
    // EntriesBelow.
    const ProgramRun run = RunAgentProgram({"--config", path, "--home", (directory.Path() / "home").string()}, directory);
    EXPECT_EQ(run.exitCode, 2);
    // rfind(message, 0) returns 0 only when err starts with message.
    EXPECT_EQ(run.err.rfind(message, 0), 0u) << run.err;
    EXPECT_EQ(EntriesBelow(directory.Path()), (std::vector<std::string>{"err", "out"}));
  }
}

TEST(AgentConfigurationTest, ExpandsTheUserHome) {
  // A leading "~/" is replaced by the home, and the home's trailing '/' is not doubled.
  EXPECT_EQ(agent::ExpandUserPath("~/.local/bin", "/home/u/"), "/home/u/.local/bin");
  // An absolute path is returned unchanged.
  EXPECT_EQ(agent::ExpandUserPath("/etc", "/home/u"), "/etc");
}

}  // namespace
}  // namespace kw
