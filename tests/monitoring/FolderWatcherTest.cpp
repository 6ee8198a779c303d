/*
 * Tests FolderWatcher and FileWatcher as jobs: Start runs watch cycles on a worker that calls the
 * subscribed ChangeListener when a watched location changes, and Stop ends the worker through its
 * stop event. The watch is set up on the worker after Start, so tests keep changing the folder
 * until a call-back is seen. Failures are read back from the event log kept in the fixture's home.
 * The file watcher's ShouldNotify is also driven directly to check which changes of its one file
 * it reports.
 */
#include "monitoring/FolderWatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "monitoring/FileWatcher.h"
#include "tests/testing/Await.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

namespace fs = std::filesystem;

// Counts the call-backs.
class CountingListener : public ChangeListener {
 public:
  // Runs on the worker thread while the test reads the count, hence the atomic.
  void OnChange() override { ++changes; }
  std::atomic<int> changes{0};
};

class FolderWatcherTest : public ::testing::Test {
 protected:
  // Every test starts with an empty "watched" directory inside its own home.
  FolderWatcherTest() { fs::create_directory(home_.Path() / "watched"); }

  // Directory locations end in "/", with an optional entry name after it.
  URL WatchedLocation(const std::string& name = "") const {
    return URL(String((home_.Path() / "watched").string().c_str()) + String("/") +
               String(name.c_str()));
  }
  std::string EventLog() const { return home_.Read("KestrelwardEventLog.kwl"); }
  // Waits until the worker has ended, its failure written to the event log.
  static void AwaitEnd(const Job& job) {
    // Polls IsRunning until the worker has returned.
    AwaitCondition([&] { return !job.IsRunning(); });
  }

  test::TemporaryDirectory home_{true};  // also the event log's directory
  // A fixture member, so it outlives every watcher the tests create as locals, and the subscribed
  // pointer stays valid.
  CountingListener listener_;
};

TEST_F(FolderWatcherTest, ACreatedFileCallsTheListenerAndStopEndsTheWaitAtOnce) {
  FolderWatcher watcher;
  watcher.SetLocation(WatchedLocation());
  watcher.Subscribe(&listener_);
  watcher.Start();
  // The first cycle sets the watch up on the worker; keep changing until seen.
  int created = 0;
  // Writes a new file name each round, since the default filter reports name changes, and the 5 ms
  // pause spaces the writes out.
  AwaitCondition([&] {
    home_.Write("watched/new-" + std::to_string(++created) + ".txt", "x");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return listener_.changes.load() > 0;
  });
  watcher.Stop();
  EXPECT_FALSE(watcher.IsRunning());
  // The worker left its wait through the stop event, not by force, and
  // quietly: a stop that was asked for is no failure.
  EXPECT_TRUE(watcher.GetDoneEvent().IsSignalled());
  EXPECT_EQ(EventLog().find("Error ocurred"), std::string::npos) << EventLog();
  EXPECT_EQ(EventLog().find("WAIT_FAILED"), std::string::npos);
}

// More locations join the same watch; one that cannot be watched is left
// to the owner's scheduled cycles and fails nothing.
TEST_F(FolderWatcherTest, AddedLocationsAreWatchedBesideTheFirst) {
  fs::create_directory(home_.Path() / "second");
  FolderWatcher watcher;
  watcher.SetLocation(WatchedLocation());
  // Both extra locations are kept, the missing one included, and the copy constructor carries them
  // over. Only the copy is started and writes go to the second directory, so a call-back proves
  // the added location is watched.
  watcher.AddLocation(URL(String((home_.Path() / "second").string().c_str()) + String("/")));
  watcher.AddLocation(URL(String((home_.Path() / "missing").string().c_str()) + String("/")));
  EXPECT_EQ(watcher.GetMoreLocations().size(), 2u);
  FolderWatcher copy(watcher);
  EXPECT_EQ(copy.GetMoreLocations().size(), 2u);
  copy.Subscribe(&listener_);
  copy.Start();
  int created = 0;
  AwaitCondition([&] {
    home_.Write("second/new-" + std::to_string(++created) + ".txt", "x");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return listener_.changes.load() > 0;
  });
  // The missing location has not stopped the worker.
  EXPECT_TRUE(copy.IsRunning());
  copy.Stop();
}

// The library names files "FILE:///" + path; such a location's parts lack the
// leading "/" of the file-system path.
TEST_F(FolderWatcherTest, AFileUrlLocationIsWatchedAtItsFileSystemPath) {
  const std::string watched = (home_.Path() / "watched").string();
  FolderWatcher watcher;
  watcher.SetLocation(URL(String(("FILE://" + watched + "/").c_str())));
  watcher.Subscribe(&listener_);
  watcher.Start();
  int created = 0;
  AwaitCondition([&] {
    home_.Write("watched/url-" + std::to_string(++created) + ".txt", "x");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return listener_.changes.load() > 0;
  });
  watcher.Stop();

  // A FileWatcher given the same kind of FILE URL resolves to the file-system path: there is
  // nothing to report until the file appears there.
  FileWatcher file;
  file.SetLocation(URL(String(("FILE://" + watched + "/rules.kwl").c_str())));
  EXPECT_FALSE(file.ShouldNotify());
  home_.Write("watched/rules.kwl", "1");
  EXPECT_TRUE(file.ShouldNotify()) << "the file appeared";
}

// By default a watcher reports name changes only, does not watch the subtree, and has a max-runs
// value of -1 read as int, a lifetime of 0 and no listener.
TEST_F(FolderWatcherTest, DefaultsWatchNamesWithoutEndAndWithoutPeriod) {
  FolderWatcher watcher;
  EXPECT_EQ(watcher.GetNotifyFilter(), 0x1u | 0x2u);  // file and directory names
  EXPECT_FALSE(watcher.GetWatchSubtree());
  EXPECT_EQ(static_cast<int>(watcher.GetMaxRuns()), -1);
  EXPECT_EQ(watcher.GetLifetime(), 0);
  EXPECT_EQ(watcher.GetListener(), nullptr);
  // The four Watch calls each add their bits to the default 0x3, giving 0x11F.
  watcher.WatchAttributes();
  watcher.WatchSize();
  watcher.WatchLastWrite();
  watcher.WatchSecurity();
  EXPECT_EQ(watcher.GetNotifyFilter(), 0x11Fu);
}

// A file path with a trailing "/" cannot be watched, so the first cycle fails and the worker ends.
// The log holds the outer DoJob message and its cause joined by a comma, with the cause naming the
// directory and the error number.
TEST_F(FolderWatcherTest, ALocationThatIsNoDirectoryFailsInTheFirstCycle) {
  home_.Write("watched/plain.txt", "x");
  FolderWatcher watcher;
  watcher.SetLocation(URL(String((home_.Path() / "watched" / "plain.txt").c_str()) + "/"));
  watcher.Subscribe(&listener_);
  watcher.Start();
  AwaitEnd(watcher);
  const std::string expected =
      "Error during FolderWatcher::DoJob(). Details, if available, will follow. ,"
      "NotInitializedException  -  Invalid handle returned by a call to "
      "FindFirstChangeNotification in FolderWatcher::InitializeWatch() for directory '" +
      (home_.Path() / "watched" / "plain.txt").string() +
      "/'. Windows returns error number: 20";
  EXPECT_NE(EventLog().find(expected), std::string::npos) << EventLog();
}

// With the listener withdrawn before Start, the first change seen fails the cycle with
// NotInitializedException and signals the done event. Creating and removing the file each round
// keeps changing the folder until then.
TEST_F(FolderWatcherTest, AWithdrawnSubscriptionFailsAfterTheNextChange) {
  FolderWatcher watcher;
  watcher.SetLocation(WatchedLocation());
  watcher.Subscribe(&listener_);
  watcher.Unsubscribe();
  watcher.Start();
  AwaitCondition([&] {
    home_.Write("watched/any.txt", "x");
    fs::remove(home_.Path() / "watched" / "any.txt");
    return watcher.GetDoneEvent().IsSignalled();
  });
  AwaitEnd(watcher);
  EXPECT_NE(EventLog().find("NotInitializedException  -  The subscription to this "
                            "FolderWatcher's notifications has been withdrawn."),
            std::string::npos)
      << EventLog();
}

// Clone keeps the listener pointer itself, so both watchers report to the same object. It also
// keeps the subtree setting, the filter and the location.
TEST_F(FolderWatcherTest, ACopyKeepsTheSettingsAndTheListener) {
  FolderWatcher watcher;
  watcher.SetLocation(WatchedLocation());
  watcher.SetWatchSubtree(true);
  watcher.WatchSize();
  watcher.Subscribe(&listener_);
  std::unique_ptr<FolderWatcher> copy(watcher.Clone());
  EXPECT_EQ(copy->GetListener(), &listener_);
  EXPECT_TRUE(copy->GetWatchSubtree());
  EXPECT_EQ(copy->GetNotifyFilter(), watcher.GetNotifyFilter());
  EXPECT_EQ(copy->GetLocation().GetPath(), watcher.GetLocation().GetPath());
}

// ShouldNotify, called with no worker running, compares the file with its state at the last call
// and reports true once per change. Those changes are the file appearing, its write time moved
// back an hour, and its removal; other files and repeated calls with no change report false.
TEST_F(FolderWatcherTest, AFileWatcherReportsOnlyChangesOfItsFile) {
  FileWatcher watcher;
  const fs::path file = home_.Path() / "watched" / "rules.kwl";
  watcher.SetLocation(WatchedLocation("rules.kwl"));
  EXPECT_FALSE(watcher.ShouldNotify()) << "nothing changed";
  home_.Write("watched/other.txt", "x");
  EXPECT_FALSE(watcher.ShouldNotify()) << "another file changed";
  home_.Write("watched/rules.kwl", "1");
  EXPECT_TRUE(watcher.ShouldNotify()) << "the file appeared";
  EXPECT_FALSE(watcher.ShouldNotify());
  fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
  EXPECT_TRUE(watcher.ShouldNotify()) << "its time stamp changed";
  fs::remove(file);
  EXPECT_TRUE(watcher.ShouldNotify()) << "the file went away";
}

TEST_F(FolderWatcherTest, AFileWatcherCallsBackForItsFileOnly) {
  FileWatcher watcher;
  watcher.SetLocation(WatchedLocation("rules.kwl"));
  watcher.Subscribe(&listener_);
  watcher.Start();
  int created = 0;
  AwaitCondition([&] {
    home_.Write("watched/other-" + std::to_string(++created) + ".txt", "x");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return watcher.GetRunCount() > 1;  // cycles ran on changes of other files
  });
  // Cycles ran but none called the listener, since only rules.kwl counts.
  EXPECT_EQ(listener_.changes.load(), 0);
  home_.Write("watched/rules.kwl", "1");  // the watch is set up: its creation is seen
  AwaitCondition([&] { return listener_.changes.load() > 0; });
  watcher.Stop();
}

// The worker calls the file watcher's own ShouldNotify, so destroying a
// running watcher must stop the worker before the file watcher's members go.
TEST_F(FolderWatcherTest, ARunningFileWatcherMayBeDestroyedWhileItsFolderChanges) {
  // A writer thread keeps rewriting the watched file every millisecond. Meanwhile each round
  // starts a watcher, waits for more than two cycles and destroys it mid-run.
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    for (int i = 0; writing.load(); ++i) {
      home_.Write("watched/rules.kwl", std::to_string(i));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    auto watcher = std::make_unique<FileWatcher>();
    watcher->SetLocation(WatchedLocation("rules.kwl"));
    watcher->WatchLastWrite();
    watcher->Subscribe(&listener_);
    watcher->Start();
    AwaitCondition([&] { return watcher->GetRunCount() > 2; });
    // Destroying the running watcher here must stop its worker first.
    watcher.reset();
  }
  writing.store(false);
  // Clearing the flag and joining stops the writer before the call-back count is checked.
  writer.join();
  EXPECT_GT(listener_.changes.load(), 0);
}

}  // namespace
}  // namespace kw
