// Version checks and downloads against the test service on 127.0.0.1.

#include "monitoring/DownloadManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "monitoring/AutomatedUpdater.h"
#include "monitoring/EnvironmentInformationProvider.h"
#include "tests/monitoring/MonitorTesting.h"
#include "tests/testing/ServicePeer.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// A version above the installed one.
std::string NewerVersion() {
  const VersionNumber installed = DownloadManager().GetInstalledVersion();
  return StdText(installed.GetMajor().ToString()) + "." + StdText(installed.GetMinor().ToString()) +
         "." + StdText(installed.GetBuild().ToString()) + "." +
         std::to_string(static_cast<int>(installed.GetRevision()) + 1);
}

std::string InstalledVersion() {
  // This is the bare version text with no product prefix. The version check posts it as "Product
  // Version", and a peer serving it makes the latest version equal the installed one.
  return StdText(String(EnvironmentInformationProvider::GetVersionText(false)));
}

// Each test gets a fresh temporary home, a peer that records every request and route, and a
// manager. The event log and downloaded packages are read back from that home. Tests that skip
// service_.Configure leave no Update Service setting.
class DownloadManagerTest : public ::testing::Test {
 protected:
  std::string Trace(const Exception& e) const { return StdText(e.StackTrace(String(","))); }
  bool PackageExists(const std::string& name) const { return fs::exists(home_.Path() / name); }
  Lines Events() const { return LogTexts(home_.Read("KestrelwardEventLog.kwl")); }

  TemporaryDirectory home_{true};
  ServicePeer service_;
  DownloadManager manager_;
};

// Each case must be rejected with InvalidArgumentException before any request. With an empty file
// name, 204800 bytes trips the recommended buffer limit and a chunk of 20 exceeds a maximum of 19.
// With a file name, 52428801 is reported against the allowable limit rather than the buffer limit.
TEST_F(DownloadManagerTest, SizeChecksComeBeforeAnyTraffic) {
  service_.Configure(home_);
  struct Case {
    unsigned chunk;
    unsigned max;
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {19, 2 * 102400, "",
       "The max content size requested in DownloadManager::DownloadContent exceeds the "
       "recommended buffer size. For contents exceeding this value, it is recommended to save to "
       "a file instead."},
      {20, 19, "",
       "The chunk size requested in DownloadManager::DownloadContent exceeds the max content size."},
      {102400, 52428801, "p.bin",
       "The max content size requested in DownloadManager::DownloadContent exceeds the max "
       "allowable content size."},
  };
  for (const Case& c : cases) {
    try {
      manager_.DownloadContent(String("DownloadMgrVersionCheck"), c.chunk, c.max, false, String(c.file));
      // ADD_FAILURE rather than FAIL, so the remaining cases still run after a missing throw.
      ADD_FAILURE() << c.message;
    } catch (const InvalidArgumentException& e) {
      EXPECT_EQ(StdText(e.GetMessage()), c.message);
    }
  }
  // The peer saw nothing: every size check ran before a connection.
  EXPECT_TRUE(service_.Requests().empty());
}

// There is no Configure call, so the setting is absent. GetLatestVersion throws
// NotInitializedException naming 'Update Service' without touching the network.
TEST_F(DownloadManagerTest, WithoutAnUpdateServiceNothingIsSent) {
  try {
    manager_.GetLatestVersion();
    FAIL();
  } catch (const NotInitializedException& e) {
    EXPECT_NE(StdText(e.GetMessage()).find("'Update Service'"), std::string::npos);
  }
  EXPECT_TRUE(service_.Requests().empty());
}

TEST_F(DownloadManagerTest, TheVersionCheckKeepsWhatTheFirst19BytesGave) {
  service_.Configure(home_);
  service_.Set("version", "1.2.3.4\r\n<html>and a long page after it</html>");
  EXPECT_EQ(StdText(manager_.GetLatestVersion().ToString()), "1.2.3.4");
  EXPECT_EQ(manager_.GetContent().Length(), 19u);
  const Lines requests = service_.Requests();
  // ASSERT stops here if the routes differ, so indexing requests[0] below stays in range.
  ASSERT_EQ(service_.Routes(), (Lines{"POST /redir.asp", "GET /version"}));
  // The form carries its fields in this fixed order. PostType names the intended use, and Product
  // Version is the bare installed version text.
  EXPECT_EQ(ServicePeer::FormNames(requests[0]),
            (Lines{"PostType", "Host Name", "Active User", "IP Address", "Product Version",
                   "Product", "Host ID"}));
  EXPECT_NE(requests[0].find("[\"PostType\", \"DownloadMgrVersionCheck\"]"), std::string::npos);
  EXPECT_NE(requests[0].find("[\"Product\", \"Halcyon\"]"), std::string::npos);
  EXPECT_NE(requests[0].find("[\"Product Version\", \"" + InstalledVersion() + "\"]"),
            std::string::npos);
}

// Neither an HTML page nor a three-part number is accepted, so Download fails inside the version
// check. The IOException names DownloadMgrVersionCheck as the intended use and keeps a cause.
TEST_F(DownloadManagerTest, AVersionTextThatIsNotFourNumbersFailsAndNothingIsDownloaded) {
  service_.Configure(home_);
  for (const char* text : {"<html>busy</html>", "1.2.3"}) {
    service_.Set("version", text);
    try {
      manager_.Download(String("Lanthor Update.exe"), true);
      ADD_FAILURE() << text;
    } catch (const IOException& e) {
      EXPECT_EQ(StdText(e.GetMessage()),
                "Error while during call to DownloadManager::DownloadContent(). Intended use was: "
                "DownloadMgrVersionCheck");
      EXPECT_NE(e.GetCause(), nullptr);
    }
  }
  // No package request was made and nothing was written.
  const Lines routes = service_.Routes();
  EXPECT_EQ(std::count(routes.begin(), routes.end(), "GET /package"), 0);
  EXPECT_FALSE(PackageExists("Lanthor Update.exe"));
}

// A latest version equal to the installed one makes Download return false after just the check's
// two requests.
TEST_F(DownloadManagerTest, EqualVersionsSendOnlyTheVersionCheck) {
  service_.Configure(home_);
  service_.Set("version", InstalledVersion());
  EXPECT_FALSE(manager_.Download(String("Lanthor Update.exe"), true));
  EXPECT_EQ(service_.Routes(), (Lines{"POST /redir.asp", "GET /version"}));
  EXPECT_FALSE(PackageExists("Lanthor Update.exe"));
}

// The download sends a second POST with PostType DownloadMgrDownload before GET /package. The
// 250000 bytes must arrive intact under the final name with no ".part" left over, and the file
// gets no execute bit for owner, group or others.
TEST_F(DownloadManagerTest, ANewerVersionIsDownloadedAndNeverMadeExecutable) {
  service_.Configure(home_);
  service_.Set("version", NewerVersion());
  const std::string package(250000, 'p');
  service_.Set("package", package);
  EXPECT_TRUE(manager_.Download(String("Lanthor Update.exe"), true));
  EXPECT_EQ(home_.Read("Lanthor Update.exe"), package);
  EXPECT_FALSE(PackageExists("Lanthor Update.exe.part"));
  const fs::perms permissions = fs::status(home_.Path() / "Lanthor Update.exe").permissions();
  EXPECT_EQ(permissions & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec),
            fs::perms::none);
  const Lines requests = service_.Requests();
  ASSERT_EQ(service_.Routes(),
            (Lines{"POST /redir.asp", "GET /version", "POST /redir.asp", "GET /package"}));
  EXPECT_NE(requests[2].find("[\"PostType\", \"DownloadMgrDownload\"]"), std::string::npos);
}

// Each peer behaviour must make the download fail with an IOException naming DownloadMgrDownload
// and keeping a cause. After each one, the package already in home must still read "earlier
// package", and no ".part" file may remain.
TEST_F(DownloadManagerTest, AFailedDownloadLeavesNoPartAndTheEarlierPackageWhole) {
  service_.Configure(home_, "2");
  service_.Set("version", NewerVersion());
  service_.Set("package", std::string(300000, 'n'));
  home_.Write("Lanthor Update.exe", "earlier package");
  for (const char* behaviour : {"oversize", "cut", "drip", "404", "no-continue", "loop"}) {
    service_.Set("behaviour", behaviour);
    try {
      manager_.Download(String("Lanthor Update.exe"), false);
      ADD_FAILURE() << behaviour;
    } catch (const IOException& e) {
      EXPECT_EQ(StdText(e.GetMessage()),
                "Error while during call to DownloadManager::DownloadContent(). Intended use was: "
                "DownloadMgrDownload")
          << behaviour;
      EXPECT_NE(e.GetCause(), nullptr) << behaviour;
    }
    EXPECT_EQ(home_.Read("Lanthor Update.exe"), "earlier package") << behaviour;
    EXPECT_FALSE(PackageExists("Lanthor Update.exe.part")) << behaviour;
  }
}

// Port 1 on the loopback address refuses the connection, and the IOException keeps the
// SocketException as its cause. Trace joins the stack with commas for the failure message.
TEST_F(DownloadManagerTest, ARefusedConnectionIsAnIOExceptionWithItsCause) {
  AttributeList settings;
  settings.Add(String("Update Service"), String("http://127.0.0.1:1"));
  ServicePeer::WriteConfiguration(home_, settings);
  try {
    manager_.GetLatestVersion();
    FAIL();
  } catch (const IOException& e) {
    ASSERT_NE(e.GetCause(), nullptr);
    EXPECT_EQ(StdText(e.GetCause()->GetType()), "SocketException") << Trace(e);
  }
}

// One updater cycle logs five events in order: start, installed version, latest version, the
// package's size and SHA-256 digest, and end. The package lands in home under its final name.
TEST_F(DownloadManagerTest, TheUpdaterLogsItsCycleAndTheDigestOfADownload) {
  service_.Configure(home_);
  service_.Set("version", NewerVersion());
  service_.Set("package", "abc");
  AutomatedUpdater updater;
  updater.DoJob();
  const Lines events = Events();
  ASSERT_GE(events.size(), 5u);
  EXPECT_EQ(events[0], "AutomatedUpdater checking for updates.");
  // rfind with position 0 is a starts-with test: it can only match at index 0.
  EXPECT_EQ(events[1].rfind("Installed version is: ", 0), 0u);
  EXPECT_NE(events[1].find(" - " + InstalledVersion()), std::string::npos);
  EXPECT_EQ(events[2].rfind("Latest version is: ", 0), 0u);
  EXPECT_NE(events[2].find(" - " + NewerVersion()), std::string::npos);
  // SHA-256 of "abc".
  EXPECT_NE(events[3].find(
                "3 bytes, SHA-256 ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"),
            std::string::npos)
      << events[3];
  EXPECT_EQ(events[4], "AutomatedUpdater done.");
  EXPECT_EQ(home_.Read("Lanthor Update.exe"), "abc");
}

// A 404 from the peer fails the cycle, yet DoJob throws nothing and logs three events, the last
// being the error. Scheduling afterwards still sets a lifetime of 7200 and leaves the job
// unfinished.
TEST_F(DownloadManagerTest, AFailedUpdaterCycleIsLoggedAndTheScheduleGoesOn) {
  service_.Configure(home_);
  service_.Set("behaviour", "404");
  AutomatedUpdater updater;
  EXPECT_NO_THROW(updater.DoJob());
  const Lines events = Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2].rfind("An error has occurred during a AutomatedUpdater::DoJob() call.", 0), 0u);
  updater.ScheduleNextRun();
  EXPECT_EQ(updater.GetLifetime(), 7200);
  EXPECT_FALSE(updater.IsFinished());
}

// Update, unlike DoJob, throws. Its message ends in a space, and its cause is the IOException from
// reading the three-part version.
TEST_F(DownloadManagerTest, UpdateFailuresCarryTheUpdaterText) {
  service_.Configure(home_);
  service_.Set("version", "1.2.3");
  AutomatedUpdater updater;
  try {
    updater.Update();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(StdText(e.GetMessage()), "Error during AutomatedUpdater::Update(). ");
    ASSERT_NE(e.GetCause(), nullptr);
    EXPECT_EQ(StdText(e.GetCause()->GetType()), "IOException");
  }
}

}  // namespace
}  // namespace kw
