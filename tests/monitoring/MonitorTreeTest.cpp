// The whole tree at work: a system monitor with a folder monitor watching a
// temporary directory and a recording upstream monitor.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "monitoring/FolderWatcher.h"
#include "monitoring/SystemMonitor.h"
#include "net/WinsockSocketImpl.h"
#include "tests/monitoring/MonitorTesting.h"
#include "tests/testing/Await.h"
#include "tests/testing/SmtpPeer.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {

using namespace kw::test;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// Each test gets its own temporary home directory, where the monitors write their log files, with
// an empty "watched" folder inside it for the folder monitor.
class MonitorTreeTest : public ::testing::Test {
 protected:
  MonitorTreeTest() {
    fs::create_directory(home_.Path() / "watched");
    watched_ = (home_.Path() / "watched").string();
  }

  // Rows and Events reread their log file on every call, so each check sees whatever was written
  // since the previous check.
  Lines Rows() const { return LogTexts(home_.Read("KestrelwardMonitoring.kwl")); }
  Lines Events() const { return LogTexts(home_.Read("KestrelwardEventLog.kwl")); }
  // The match is on a whole row; a row that only begins with the given text does not count.
  bool HasRow(const std::string& row) const {
    const Lines rows = Rows();
    return std::find(rows.begin(), rows.end(), row) != rows.end();
  }
  bool HasEvent(const std::string& line) const {
    const Lines events = Events();
    return std::find(events.begin(), events.end(), line) != events.end();
  }
  // Builds the row the folder monitor writes for a new file: monitor name, an empty field,
  // strength 0.99, the full path and two empty fields. With watched_ "/tmp/h/watched",
  // Added("a.txt") is "Windows Folder||0.99|/tmp/h/watched/a.txt||".
  std::string Added(const std::string& name) const {
    return "Windows Folder||0.99|" + watched_ + "/" + name + "||";
  }
  // Same row as Added but with strength -0.99, so an addition and a removal of one file differ
  // only in that field.
  std::string Removed(const std::string& name) const {
    return "Windows Folder||-0.99|" + watched_ + "/" + name + "||";
  }
  // Changes the folder until the watcher has seen a change: its watch is set
  // up on its own thread after it starts.
  void AwaitLiveWatch() {
    int probe = 0;
    AwaitCondition([&] {
      // Each try writes a new file name, so a row left by an earlier probe cannot satisfy a later
      // try.
      const std::string name = "probe-" + std::to_string(++probe);
      home_.Write("watched/" + name, "");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return HasRow(Added(name));
    });
  }

  TemporaryDirectory home_{true};
  // Kept as plain text so expected rows and paths can be built by concatenation.
  std::string watched_;
};

TEST_F(MonitorTreeTest, FolderChangesAlertsAndReactionsGoThroughTheTree) {
  SmtpPeer server;
  AttributeList configuration;
  configuration.Add(String("Send Alerts To"), String("a@x"));
  configuration.Add(String("SMTP Server"), String(server.Server().c_str()));
  // Written before the monitors start, so alerts are mailed to the local SMTP peer.
  home_.Write("KestrelwardSMTPConfig.kwl",
              StdText(ParserFactory::ParserOrDefault(nullptr).WriteAttributeList(configuration)));
  // This file exists before the start, so it must appear inside the baseline rather than as a live
  // change.
  home_.Write("watched/old.txt", "x");

  TestSystemMonitor system;
  // Its last name argument matches the upstream monitor below, which is how the folder rows end up
  // in that monitor's Handled list.
  TestMonitor folder("Windows Folder", "Environment", "Folder Contents", "Aggregation",
                     ParametersText("Directory", watched_.c_str()));
  FolderWatcher watcher;
  watcher.SetLocation(URL(String((watched_ + "/").c_str())));
  folder.SetFolderWatcher(&watcher);
  TestMonitor upstream("Aggregation", "", "Items", "Community");
  upstream.SetPeriod(3600);  // its baseline only
  system.Add(&folder);
  system.Add(&upstream);
  system.Start();

  // The "watcher started" event is the last of the startup events, so once it is logged the
  // baseline rows are complete.
  AwaitCondition([&] { return HasEvent("Monitor Windows Folder reports: Monitor 'Windows Folder' watcher started."); });
  const Lines baseline = Rows();
  const Lines expectedBaseline = {"Windows Folder||0|** Start baseline **||", Added("old.txt"),
                                  "Windows Folder||0|** End baseline **||"};
  // std::search requires the three baseline rows to be adjacent and in this order, wherever they
  // sit in the log; on failure all rows are printed.
  EXPECT_NE(std::search(baseline.begin(), baseline.end(), expectedBaseline.begin(),
                        expectedBaseline.end()),
            baseline.end())
      << ::testing::PrintToString(baseline);
  const Lines baselineEvents = {
      "Monitor Windows Folder reports: Monitor 'Windows Folder' baselining.",
      "Monitor Windows Folder reports: Monitor 'Windows Folder' baselined.",
      "Monitor Windows Folder reports: Monitor 'Windows Folder' starting watcher.",
      "Monitor Windows Folder reports: Monitor 'Windows Folder' watcher started."};
  // The system monitor writes events of its own, so only the folder monitor's lines are kept; the
  // equality below then fixes their exact order.
  Lines folderEvents;
  for (const std::string& line : Events()) {
    // rfind from position 0 can only match at the start, which makes this a prefix test.
    if (line.rfind("Monitor Windows Folder reports:", 0) == 0) folderEvents.push_back(line);
  }
  EXPECT_EQ(folderEvents, baselineEvents);

  // Without this wait, a.txt could be written before the watch is live and never be reported.
  AwaitLiveWatch();
  home_.Write("watched/a.txt", "x");
  AwaitCondition([&] { return HasRow(Added("a.txt")); });
  fs::remove(home_.Path() / "watched" / "a.txt");
  AwaitCondition([&] { return HasRow(Removed("a.txt")); });
  const Lines rows = Rows();
  // Compares iterators: the addition row must come before the removal row in the log.
  EXPECT_LT(std::find(rows.begin(), rows.end(), Added("a.txt")),
            std::find(rows.begin(), rows.end(), Removed("a.txt")));
  // The upstream monitor records the folder row in its own shorter form: its name, the strength
  // and the path.
  const Lines handled = system.Held<TestMonitor>("Aggregation").Handled();
  EXPECT_NE(std::find(handled.begin(), handled.end(),
                      "Aggregation|0.99|" + watched_ + "/a.txt"),
            handled.end())
      << ::testing::PrintToString(handled);

  // The alert.
  Message alert;
  alert.Set(String("To"), String("System"));
  alert.Set(String("From"), String("Aggregation"));
  alert.Set(String("ResidualStrength"), String("\x01"));
  alert.Set(String("Body"), String("a;b"));
  // The mail is read right after this call with no wait, so the test relies on the alert having
  // been sent by the time DeliverMessage returns.
  system.DeliverMessage(alert);
  const std::vector<SmtpEvent> mail = server.Events();
  ASSERT_EQ(mail.size(), 4u);
  const std::string host = StdText(WinsockSocketImpl().GetHostInfo().Get(0).GetName());
  EXPECT_NE(mail[3].value.find("Subject: Lanthor System Activity Alert for Host: " + host + "\r\n"),
            std::string::npos);
  // The body "a;b" is split at ";", and each part appears on its own tab-indented line with CRLF
  // line ends.
  EXPECT_NE(mail[3].value.find("contributed to this alert:\r\n\r\n\ta\r\n\tb\r\n\r\nA prompt"),
            std::string::npos)
      << mail[3].value;

  // The reaction quarantines a reported file; the watcher sees the rename.
  home_.Write("watched/bad.exe", "x");
  AwaitCondition([&] { return HasRow(Added("bad.exe")); });
  Message reaction;
  reaction.Set(String("To"), String("System"));
  reaction.Set(String("From"), String("Community"));
  reaction.Set(String("ResidualStrength"), String("(REACT)"));
  reaction.Set(String("Monitor"), String("Windows Folder"));
  reaction.Set(String("Description"), String((watched_ + "/bad.exe").c_str()));
  // The message names the folder monitor and the reported file; the outcome is written back into
  // the same message under "SuccessOrFailure".
  system.DeliverMessage(reaction);
  EXPECT_EQ(StdText(reaction.Get(String("SuccessOrFailure"))), "Success");
  // The quarantine renames bad.exe to bad.exe.kwq, which the watcher reports as an addition of the
  // new name and a removal of the old one.
  AwaitCondition([&] { return HasRow(Added("bad.exe.kwq")) && HasRow(Removed("bad.exe")); });

  // After the stop no monitor reports any more.
  system.Stop();
  EXPECT_EQ(Events().back(), "Monitor System reports: Monitors stopped.");
  const size_t rowsAtStop = Rows().size();
  home_.Write("watched/late.txt", "x");
  // late.txt is written after the stop; the 200 ms pause gives a running watcher time to report
  // it, so an unchanged row count shows that none did.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(Rows().size(), rowsAtStop);
  EXPECT_FALSE(system.FindMonitor(String("Windows Folder"))->GetFolderWatcher()->IsRunning());
}

// A tree destroyed while its folder monitor reacts to changes stops every
// cycle before anything goes.
TEST_F(MonitorTreeTest, ATreeDestroyedWhileChangesArriveEndsCleanly) {
  // Repeated three times, each round with a fresh tree, so destruction during changes is exercised
  // more than once.
  for (int round = 0; round < 3; ++round) {
    auto system = std::make_unique<TestSystemMonitor>();
    TestMonitor folder("Windows Folder", "Environment", "Folder Contents", "Aggregation",
                       ParametersText("Directory", watched_.c_str()));
    FolderWatcher watcher;
    watcher.SetLocation(URL(String((watched_ + "/").c_str())));
    folder.SetFolderWatcher(&watcher);
    system->Add(&folder);
    system->Start();
    AwaitCondition([&] { return system->FindMonitor(String("Windows Folder"))->IsBaselined(); });
    std::atomic<bool> done{false};
    std::thread churn([&] {
      for (int i = 0; !done.load(); ++i) {
        // Writes file i % 20 and removes file (i + 10) % 20, so files keep being created and
        // deleted; at i = 3 it writes churn-3 and removes churn-13.
        home_.Write("watched/churn-" + std::to_string(i % 20), "");
        fs::remove(home_.Path() / "watched" / ("churn-" + std::to_string((i + 10) % 20)));
      }
    });
    // Lets changes start arriving before the tree is destroyed.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The explicit reset destroys the system monitor while folder and watcher still exist. Left to
    // scope, locals declared later are destroyed first, so watcher and folder would go before the
    // system.
    system.reset();
    // Set only after the reset, so changes keep arriving throughout the destruction; the join
    // finishes the churn before the next round starts.
    done.store(true);
    churn.join();
  }
}

}  // namespace
}  // namespace kw
