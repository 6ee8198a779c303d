/*
 * Tests the HTML report that WriteAgentReport builds from the monitoring log and the event log in
 * an agent home. The fixture writes two crafted logs into a temporary home, writes the report, and
 * reads it back whole. Helpers find one monitor's plot by its data-monitor attribute and split its
 * points attribute into "x,y" texts or their heights. The tests cover escaping of hostile text,
 * the count of unreadable lines, set sizes rebuilt from baseline and change rows, thinning of long
 * series, and failure on an unwritable target. PlotSeries and EscapeHtml are also tested on their
 * own.
 */
#include "agent/AgentReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "agent/PlotSeries.h"
#include "tests/agent/AgentProgramTesting.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {
using namespace kw::test;

// A monitoring log with hostile names, rows that do not parse, a "|" in a
// body and a cut last line.
const char kMonitoringLog[] =
    "1700000000,host,1,System||0|Begin Session Refresh.||\r\n"
    "1700000001,host,2,Windows Folder||0|** Start baseline **||\r\n"
    "1700000001,host,2,Windows Folder||0.99|/tmp/a * /tmp/b * /tmp/<script>alert(1)</script>||\r\n"
    "1700000001,host,2,Windows Folder||-0.99|||\r\n"
    "1700000001,host,2,Windows Folder||0|** End baseline **||\r\n"
    "1700000005,host,2,Windows Folder||0.99|/tmp/caf\xe9 \"q\" 'a' & b||\r\n"
    "1700000010,host,2,Windows Folder||-0.99|/tmp/a * /tmp/b||\r\n"
    "1700000012,host,3,Memory Utilization||0.99|57:currently stable||\r\n"
    "1700000020,host,3,Memory Utilization||0.99|61||\r\n"
    "1700000020,host,4,Aggregation||0.0123|a|b=c||0.1,0.2\r\n"
    "1700000025,host,4,Aggregation||0.05|x||\r\n"
    "1700000026,host,5,Running Processes||nan|x||\r\n"
    "1700000027,host,5,Running Processes||abc|x||\r\n"
    "1700000028,host,5,Ghost|x\r\n"
    "1700000029,host,5,Running Processes||0.99|/bin/x|y * /bin/z||\r\n"
    "garbage\r\n"
    "1700000030,host,6,Windows Fol";

// Two readable event rows, the second naming a folder with markup and a backslash-n written as two
// characters, then the cut row "170000", which is the one unreadable event line the report counts.
const char kEventLog[] =
    "1700000000,host,1,Agent starting: kestrelward-agent.\r\n"
    "1700000001,host,1,Not watched: folder '/tmp/<b>x\\n' (No such file or directory).\r\n"
    "170000";

// Reads the whole file as raw bytes; binary mode means no line ending is translated.
std::string Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The points of the plot of monitor, as "x,y" texts.
std::vector<std::string> PlotPoints(const std::string& html, const std::string& monitor) {
  // Finds the plot by its data-monitor attribute, then takes the first points attribute after it;
  // 8 is the length of points=" so start lands on the first coordinate. A monitor with no plot
  // gives an empty list.
  const size_t plot = html.find("data-monitor=\"" + monitor + "\"");
  if (plot == std::string::npos) return {};
  const size_t start = html.find("points=\"", plot) + 8;
  const std::string points = html.substr(start, html.find('"', start) - start);
  std::vector<std::string> list;
  std::stringstream stream(points);
  std::string point;
  while (stream >> point) list.push_back(point);
  return list;
}

// Keeps the text after the first comma of each point, its y coordinate, so tests compare heights
// without depending on x positions.
std::vector<std::string> Heights(const std::vector<std::string>& points) {
  std::vector<std::string> heights;
  for (const std::string& point : points) heights.push_back(point.substr(point.find(',') + 1));
  return heights;
}

class AgentReportTest : public testing::Test {
 protected:
  // Each test starts from the two crafted logs, under the file names the report reads from the
  // home.
  void SetUp() override {
    home_.Write("KestrelwardMonitoring.kwl", kMonitoringLog);
    home_.Write("KestrelwardEventLog.kwl", kEventLog);
  }
  // An empty return from WriteAgentReport means no error; the written file is then read back.
  std::string Report() {
    const std::string out = (home_.Path() / "report.html").string();
    EXPECT_EQ(agent::WriteAgentReport(home_.Path().string(), out), "");
    return Read(out);
  }

  TemporaryDirectory home_;
};

TEST_F(AgentReportTest, HostileNamesStayText) {
  const std::string html = Report();
  std::string lower = html;
  // Lowercased so that tags in any letter case are caught.
  std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
  EXPECT_EQ(lower.find("<script"), std::string::npos);
  EXPECT_EQ(lower.find("<b>"), std::string::npos);
  EXPECT_NE(html.find("/tmp/&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  // Latin-1 0xE9 written in UTF-8; quotes and ampersands escaped.
  EXPECT_NE(html.find("/tmp/caf\xc3\xa9 &quot;q&quot; &#39;a&#39; &amp; b"), std::string::npos);
  EXPECT_NE(html.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                      "'none'; style-src 'unsafe-inline'\">"),
            std::string::npos);
  // No src= or href= anywhere means the page refers to no outside resource, in line with the
  // policy above, which allows only inline styles.
  EXPECT_EQ(lower.find("src="), std::string::npos);
  EXPECT_EQ(lower.find("href="), std::string::npos);
}

// Five monitoring rows fail to parse: the nan and abc ratings, the Ghost row with too few fields,
// garbage, and the cut last row. The event log's cut row is its one.
TEST_F(AgentReportTest, CountsUnreadableLines) {
  EXPECT_NE(Report().find("Lines that could not be read: 5 in the monitoring log, 1 in the event "
                          "log."),
            std::string::npos);
}

// Y coordinates grow downwards: 10.0 is the top, 150.0 the bottom, and 80.0 = (10 + 150) / 2 the
// middle, where a count of 3 sits between the lowest count 2 and the highest count 4.
TEST_F(AgentReportTest, SetCountsAreRebuiltFromBaselineAndChanges) {
  const std::string html = Report();
  // Baseline 3, end of baseline 3, one added 4, two removed 2: the plot runs
  // middle, middle, top, bottom.
  EXPECT_EQ(Heights(PlotPoints(html, "Windows Folder")),
            (std::vector<std::string>{"80.0", "80.0", "80.0", "10.0", "150.0"}));
  // Readings plot the leading number of each added item: 57 then 61.
  EXPECT_EQ(Heights(PlotPoints(html, "Memory Utilization")),
            (std::vector<std::string>{"150.0", "10.0"}));
  // The body holding "|" still counts two items.
  EXPECT_EQ(PlotPoints(html, "Running Processes").size(), 1u);
  // Aggregation plots its two ratings, and its plot carries a threshold line.
  EXPECT_EQ(PlotPoints(html, "Aggregation").size(), 2u);
  EXPECT_NE(html.find("<line class=\"threshold\""), std::string::npos);
  // The Ghost row is unreadable, so that monitor gets no plot.
  EXPECT_TRUE(PlotPoints(html, "Ghost").empty());
}

// 300000 Aggregation ratings of 0.01, one second apart, with a single 9.5 at i = 123457; the plot
// must be thinned to between 500 and 2000 points.
TEST(AgentReportLargeTest, LongLogsKeepAtMostTwoThousandPointsAndTheirSpikes) {
  TemporaryDirectory home;
  {
    std::ofstream log(home.Path() / "KestrelwardMonitoring.kwl", std::ios::binary);
    for (int i = 0; i < 300000; ++i) {
      const double rating = i == 123457 ? 9.5 : 0.01;
      log << 1700000000 + i << ",h,1,Aggregation||" << rating << "|x||\r\n";
    }
  }
  const std::string out = (home.Path() / "r.html").string();
  ASSERT_EQ(agent::WriteAgentReport(home.Path().string(), out), "");
  const std::vector<std::string> points = PlotPoints(Read(out), "Aggregation");
  EXPECT_LE(points.size(), 2000u);
  EXPECT_GE(points.size(), 500u);
  // The first point's text occurs once, so that point is not emitted twice.
  EXPECT_EQ(std::count(points.begin(), points.end(), points.front()), 1);
  EXPECT_NE(std::find(Heights(points).begin(), Heights(points).end(), "10.0"),
            Heights(points).end());
}

TEST(AgentReportLargeTest, MissingLogsGiveAnEmptyReportAndBadTargetsFail) {
  TemporaryDirectory home;
  const std::string out = (home.Path() / "r.html").string();
  // With neither log present the report is still written, and it counts zero unreadable lines.
  EXPECT_EQ(agent::WriteAgentReport(home.Path().string(), out), "");
  EXPECT_NE(Read(out).find("0 in the monitoring log"), std::string::npos);
  // The program says why and exits 1.
  const ProgramRun run = RunAgentProgram(
      {"report", "--home", home.Path().string(), "--out", (home.Path() / "no/r.html").string()},
      home);
  // The output path lies in a directory that does not exist, so writing fails and the program
  // exits 1.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("report not written"), std::string::npos) << run.err;
}

TEST(PlotSeriesTest, KeepsExtremesOfEveryBucket) {
  agent::PlotSeries series;
  // Values cycle from 0 to 6 by i % 7, with one low spike of -5 at 77777 and one high spike of 1e6
  // at 4242; both must survive thinning.
  for (int i = 0; i < 100000; ++i) series.Add(i, i == 77777 ? -5.0 : i == 4242 ? 1e6 : i % 7);
  const std::vector<agent::PlotPoint> points = series.Points();
  // Each bucket contributes at most its lowest and its highest reading.
  EXPECT_LE(points.size(), 2 * agent::PlotSeries::kBuckets);
  EXPECT_EQ(series.Count(), 100000u);
  auto has = [&points](int64_t time, double value) {
    return std::any_of(points.begin(), points.end(), [&](const agent::PlotPoint& p) {
      return p.time == time && p.value == value;
    });
  };
  EXPECT_TRUE(has(77777, -5.0));
  EXPECT_TRUE(has(4242, 1e6));
  EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                             [](const auto& a, const auto& b) { return a.time < b.time; }));
}

TEST(EscapeHtmlTest, Table) {
  // Markup characters become entities, the Latin-1 bytes 0xE9 and 0xFF become their two-byte UTF-8
  // forms, and control bytes become \xNN text. The length 3 in the third case keeps the NUL byte,
  // where a plain literal would end.
  const std::pair<std::string, std::string> cases[] = {
      {"<a href='x'>&\"", "&lt;a href=&#39;x&#39;&gt;&amp;&quot;"},
      {"\xe9\xff", "\xc3\xa9\xc3\xbf"},
      {std::string("\x01\x1b\0", 3), "\\x01\\x1b\\x00"},
      {"plain", "plain"},
  };
  for (const auto& [text, html] : cases) EXPECT_EQ(agent::EscapeHtml(text), html);
}

}  // namespace
}  // namespace kw
