// Renders a report in headless Chromium: the browser's DOM must hold every
// plot with a drawn line, and the page must paint more than an empty one.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "agent/AgentReport.h"
#include "tests/agent/AgentProgramTesting.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {
using namespace kw::test;
namespace fs = std::filesystem;

// Checks two fixed install paths in order and returns the first that exists; an empty result makes
// the test skip rather than fail.
std::string FindChromium() {
  for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
    if (fs::exists(path)) return path;
  }
  return "";
}

// Runs a shell command; returns its exit status.
int RunShell(const std::string& command) {
  // A failed spawn yields -1 without waiting; otherwise the result is whatever Wait reports for
  // the shell.
  int pid = 0;
  if (platform::ChildProcess::Spawn({"/bin/sh", "-c", command}, 0, 1, &pid) != 0) return -1;
  return platform::ChildProcess::Wait(pid);
}

// Bounds each browser run at 120 seconds so a hung run ends, discards its stderr, and fixes the
// window at 1000 by 3000 so both screenshots have equal dimensions; callers pass arguments already
// shell-quoted.
std::string Chromium(const std::string& chromium, const std::string& arguments) {
  return "timeout 120 " + ShellQuote(chromium) +
         " --headless --no-sandbox --disable-gpu --disable-dev-shm-usage --hide-scrollbars "
         "--window-size=1000,3000 " + arguments + " 2>/dev/null";
}

TEST(ReportRenderTest, ChromiumDrawsEveryPlot) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (apt-get install chromium)";
  TemporaryDirectory home;
  const std::vector<std::string> monitors = {"Windows Folder", "Running Processes",
                                             "Memory Utilization", "Aggregation"};
  {
    // Forty rows per monitor, ten seconds apart: Running Processes gives -0.99 on every third row
    // (i = 0, 3, 6, ...), Memory Utilization cycles 40 to 48, Aggregation climbs from 0 to 0.039,
    // and each Windows Folder row carries a script tag the report must escape.
    std::ofstream log(home.Path() / "KestrelwardMonitoring.kwl", std::ios::binary);
    for (int i = 0; i < 40; ++i) {
      const std::string time = std::to_string(1700000000 + i * 10);
      log << time << ",h,1,Windows Folder||0.99|/tmp/<script>x" << i << "||\r\n";
      log << time << ",h,1,Running Processes||" << (i % 3 ? "0.99" : "-0.99") << "|/bin/p * /bin/q||\r\n";
      log << time << ",h,1,Memory Utilization||0.99|" << 40 + i % 9 << ":currently stable||\r\n";
      log << time << ",h,1,Aggregation||" << 0.001 * (i % 50) << "|v||\r\n";
    }
  }
  home.Write("empty.html", "<!DOCTYPE html><html><body></body></html>");
  const std::string report = (home.Path() / "report.html").string();
  // An empty return counts as success; any other text fails the assertion and is shown.
  ASSERT_EQ(agent::WriteAgentReport(home.Path().string(), report), "");

  const std::string dom = (home.Path() / "dom.html").string();
  ASSERT_EQ(RunShell(Chromium(chromium, "--dump-dom " + ShellQuote("file://" + report)) + " >" +
                     ShellQuote(dom)),
            0);
  const std::string text = home.Read("dom.html");
  for (const std::string& monitor : monitors) {
    SCOPED_TRACE(monitor);
    // The polyline must come before the first closing svg after this plot's tag, so the line
    // belongs to this plot and not to a later one.
    const size_t plot = text.find("<svg class=\"plot\" data-monitor=\"" + monitor + "\"");
    ASSERT_NE(plot, std::string::npos);
    const size_t polyline = text.find("<polyline", plot);
    ASSERT_LT(polyline, text.find("</svg>", plot));
    // Skips the eight characters of points="; each point is written x,y, so two commas mean at
    // least two points, as in "0,10 5,12".
    const size_t start = text.find("points=\"", polyline) + 8;
    const std::string points = text.substr(start, text.find('"', start) - start);
    EXPECT_GE(std::count(points.begin(), points.end(), ','), 2) << points;
  }
  // The hostile name stayed text inside the browser too.
  EXPECT_EQ(text.find("<script>x"), std::string::npos);

  const std::string shot = std::string(KW_BINARY_DIR) + "/report-render.png";
  const std::string blank = (home.Path() / "blank.png").string();
  ASSERT_EQ(RunShell(Chromium(chromium, "--screenshot=" + ShellQuote(shot) + " " +
                                            ShellQuote("file://" + report))),
            0);
  ASSERT_EQ(RunShell(Chromium(chromium, "--screenshot=" + ShellQuote(blank) + " " +
                                            ShellQuote("file://" + (home.Path() / "empty.html").string()))),
            0);
  // Both pages are shot at the same window size, so a larger PNG means the report painted more
  // than an empty page.
  EXPECT_GT(fs::file_size(shot), fs::file_size(blank));
}

}  // namespace
}  // namespace kw
