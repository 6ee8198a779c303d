/*
 * Tests ReadCache. While a ReadCache::Scope is alive, file reads, link reads, directory listings
 * and process reads under the host root are remembered and give the same answer until
 * ReadCache::Refresh. Each test runs under a ScopedHostRoot in a temporary directory. It reads
 * once to fill the cache, changes the tree, checks that the old answer stays until Refresh, and
 * then checks for the new one. Failed reads, paths outside the root and the live /proc are not
 * kept, and an overflowing kernel change queue makes Refresh forget everything.
 */
#include "platform/ReadCache.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "platform/HostRoot.h"
#include "platform/ProcessFiles.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {
using namespace kw::test;
using namespace kw::platform;
namespace fs = std::filesystem;

// Creates the parent directories first and truncates the file, so a rewrite replaces the content
// of the same file and does not append to it.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// What a reader gives for one entry, as one text: the content, the link
// target, or the sorted names; "error N" on failure.
using Reader = std::function<std::string(const fs::path& root)>;

// Folds success and failure into one string, so a table row can give its expected text either as
// content or as "error N".
std::string FileOf(const fs::path& path) {
  std::string text;
  const int error = ReadWholeFile(path.string(), &text);
  return error == 0 ? text : "error " + std::to_string(error);
}

std::string LinkOf(const fs::path& path) {
  std::string target;
  const int error = ReadLinkTarget(path.string(), &target);
  return error == 0 ? target : "error " + std::to_string(error);
}

std::string NamesOf(const fs::path& path) {
  std::vector<std::string> names;
  const int error = ListDirectory(path.string(), &names);
  if (error != 0) return "error " + std::to_string(error);
  // The sort makes the text independent of directory order. The listing includes . and .., hence
  // expected texts such as ". .. ls ".
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& name : names) text += name + " ";
  return text;
}

// One row of the table. prepare builds the tree, read gives the text and change alters the tree.
// before is expected from the first read and again from the read after change; after is expected
// only once Refresh has run.
struct Change {
  const char* what;
  std::function<void(const fs::path& root)> prepare;
  Reader read;
  std::function<void(const fs::path& root)> change;
  std::string before;
  std::string after;
};

class ReadCacheTest : public ::testing::Test {
 protected:
  // root_ is declared before host_, so the temporary directory exists when the host root is set to
  // it. Because members are destroyed in reverse order, host_ is undone first.
  ReadCacheTest() : host_(root_.Path().string()) {}

  TemporaryDirectory root_;
  ScopedHostRoot host_;
};

// Each kind of change a step makes: the cache gives what it read until the
// next Refresh, and the change from then on.
TEST_F(ReadCacheTest, GivesWhatItReadUntilRefreshThenTheChange) {
  const std::vector<Change> changes = {
      {"file rewritten in place", [](const fs::path& r) { Write(r / "proc/1/status", "Uid: 0"); },
       [](const fs::path& r) { return FileOf(r / "proc/1/status"); },
       [](const fs::path& r) { Write(r / "proc/1/status", "Uid: 1000"); }, "Uid: 0", "Uid: 1000"},
      {"file replaced by a rename", [](const fs::path& r) { Write(r / "etc/passwd", "root"); },
       [](const fs::path& r) { return FileOf(r / "etc/passwd"); },
       [](const fs::path& r) {
         // The new content is written under another name and renamed over the old one, so the path
         // now names a different file rather than a rewritten one.
         Write(r / "etc/passwd.new", "root\nmallory");
         fs::rename(r / "etc/passwd.new", r / "etc/passwd");
       },
       "root", "root\nmallory"},
      {"file removed", [](const fs::path& r) { Write(r / "proc/meminfo", "MemTotal: 1"); },
       [](const fs::path& r) { return FileOf(r / "proc/meminfo"); },
       [](const fs::path& r) { fs::remove(r / "proc/meminfo"); }, "MemTotal: 1",
       "error " + std::to_string(ENOENT)},
      {"link pointed elsewhere",
       [](const fs::path& r) {
         fs::create_directories(r / "proc/7");
         fs::create_symlink("/usr/bin/a", r / "proc/7/exe");
       },
       [](const fs::path& r) { return LinkOf(r / "proc/7/exe"); },
       [](const fs::path& r) {
         // The link is removed and made again with a new target at the same name.
         fs::remove(r / "proc/7/exe");
         fs::create_symlink("/usr/bin/b", r / "proc/7/exe");
       },
       "/usr/bin/a", "/usr/bin/b"},
      {"name added", [](const fs::path& r) { Write(r / "usr/bin/ls", "x"); },
       [](const fs::path& r) { return NamesOf(r / "usr/bin"); },
       [](const fs::path& r) { Write(r / "usr/bin/nc", "x"); }, ". .. ls ", ". .. ls nc "},
      {"name renamed",
       [](const fs::path& r) { Write(r / "usr/bin/ls", "x"); },
       [](const fs::path& r) { return NamesOf(r / "usr/bin"); },
       [](const fs::path& r) { fs::rename(r / "usr/bin/ls", r / "usr/bin/sl"); }, ". .. ls ",
       ". .. sl "},
      {"name added and removed again", [](const fs::path& r) { Write(r / "usr/bin/ls", "x"); },
       [](const fs::path& r) { return NamesOf(r / "usr/bin"); },
       [](const fs::path& r) {
         // Every step is undone or repeated under the same name, so the final listing equals the
         // first even though events happened; ls is now a newly created file.
         Write(r / "usr/bin/nc", "x");
         fs::remove(r / "usr/bin/nc");
         fs::remove(r / "usr/bin/ls");
         Write(r / "usr/bin/ls", "y");
       },
       ". .. ls ", ". .. ls "},
      {"name renamed over another",
       [](const fs::path& r) {
         Write(r / "usr/bin/ls", "x");
         Write(r / "usr/bin/sl", "y");
       },
       [](const fs::path& r) { return NamesOf(r / "usr/bin"); },
       [](const fs::path& r) { fs::rename(r / "usr/bin/ls", r / "usr/bin/sl"); }, ". .. ls sl ",
       ". .. sl "},
      {"folder above replaced",
       [](const fs::path& r) { Write(r / "proc/9/fd/status", "old"); },
       [](const fs::path& r) { return FileOf(r / "proc/9/fd/status"); },
       [](const fs::path& r) {
         // The change is in an ancestor: the process folder is renamed away and rebuilt, and the
         // file's own folder is new.
         fs::rename(r / "proc/9", r / "proc/9.gone");
         Write(r / "proc/9/fd/status", "new");
       },
       "old", "new"},
      {"folder above made a link",
       [](const fs::path& r) {
         Write(r / "usr/sbin/cron", "old");
         Write(r / "other/sbin/cron", "new");
       },
       [](const fs::path& r) { return FileOf(r / "usr/sbin/cron"); },
       [](const fs::path& r) {
         // usr/sbin is replaced by a symlink to another tree that holds different content under
         // the same name.
         fs::remove_all(r / "usr/sbin");
         fs::create_directory_symlink(r / "other/sbin", r / "usr/sbin");
       },
       "old", "new"},
      {"link above pointed elsewhere",
       [](const fs::path& r) {
         Write(r / "old/sbin/cron", "old");
         Write(r / "new/sbin/cron", "new");
         fs::create_directories(r / "usr");
         fs::create_directory_symlink(r / "old/sbin", r / "usr/sbin");
       },
       [](const fs::path& r) { return FileOf(r / "usr/sbin/cron"); },
       [](const fs::path& r) {
         // The new link is made under a temporary name and renamed over the old one, so usr/sbin
         // now points at the new tree.
         fs::create_directory_symlink(r / "new/sbin", r / "usr/sbin.next");
         fs::rename(r / "usr/sbin.next", r / "usr/sbin");
       },
       "old", "new"},
  };
  // Each row gets its own temporary root and host root, which shadow the fixture's, so rows never
  // see each other's files.
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    TemporaryDirectory root;
    const ScopedHostRoot host(root.Path().string());
    change.prepare(root.Path());
    // The Scope starts only after prepare, so the first read is the one the cache keeps.
    const ReadCache::Scope cache;
    ASSERT_EQ(change.read(root.Path()), change.before);
    change.change(root.Path());
    EXPECT_EQ(change.read(root.Path()), change.before) << "read again before Refresh";
    ReadCache::Refresh();
    EXPECT_EQ(change.read(root.Path()), change.after);
  }
}

// The folder was watched (for a file in it) before its listing was read:
// changes queued meanwhile are already in the listing and are not counted
// twice when the queue is read.
TEST_F(ReadCacheTest, ChangesQueuedBeforeTheListingWasReadAreNotCountedTwice) {
  // Reading ls first watches usr/bin before it is listed. nc is added and gone is removed after
  // the watch but before the listing. The listing already shows both changes, so their queued
  // events must not be applied again.
  Write(root_.Path() / "usr/bin/ls", "x");
  Write(root_.Path() / "usr/bin/gone", "x");
  const ReadCache::Scope cache;
  ASSERT_EQ(FileOf(root_.Path() / "usr/bin/ls"), "x");
  Write(root_.Path() / "usr/bin/nc", "x");
  fs::remove(root_.Path() / "usr/bin/gone");
  ASSERT_EQ(NamesOf(root_.Path() / "usr/bin"), ". .. ls nc ");
  ReadCache::Refresh();
  std::vector<std::string> names;
  ASSERT_EQ(ListDirectory((root_.Path() / "usr/bin").string(), &names), 0);
  // Four names are expected: ., .., ls and nc, with no duplicate nc and no missing entry.
  EXPECT_EQ(names.size(), 4u);
  EXPECT_EQ(NamesOf(root_.Path() / "usr/bin"), ". .. ls nc ");
}

TEST_F(ReadCacheTest, WithoutAScopeEveryReadIsFresh) {
  Write(root_.Path() / "proc/meminfo", "a");
  {
    const ReadCache::Scope cache;
    EXPECT_EQ(FileOf(root_.Path() / "proc/meminfo"), "a");
  }
  // Leaving the scope ends caching, and Active reports that no scope is alive.
  EXPECT_FALSE(ReadCache::Active());
  Write(root_.Path() / "proc/meminfo", "b");
  EXPECT_EQ(FileOf(root_.Path() / "proc/meminfo"), "b");
}

TEST_F(ReadCacheTest, FailuresAreNotRemembered) {
  const ReadCache::Scope cache;
  // The ENOENT result is not kept, so the file written next is seen within the same scope without
  // a Refresh.
  EXPECT_EQ(FileOf(root_.Path() / "proc/loadavg"), "error " + std::to_string(ENOENT));
  Write(root_.Path() / "proc/loadavg", "0.5");
  EXPECT_EQ(FileOf(root_.Path() / "proc/loadavg"), "0.5");
}

// Paths outside the host root, and file systems that do not report every
// change (the live /proc), are read every time.
TEST_F(ReadCacheTest, LiveProcAndPathsOutsideTheRootAreReadEveryTime) {
  TemporaryDirectory outside;
  Write(outside.Path() / "file", "a");
  const ReadCache::Scope cache;
  EXPECT_EQ(FileOf(outside.Path() / "file"), "a");
  Write(outside.Path() / "file", "b");
  EXPECT_EQ(FileOf(outside.Path() / "file"), "b");

  // With the host root at /, the real /proc is read. It does not report changes, so its reads must
  // bypass the cache.
  const ScopedHostRoot live("/");
  // Cuts the Threads line out of the process status. Its value rises while the extra thread
  // exists.
  const auto threads = [] {
    const std::string status = FileOf("/proc/self/status");
    const size_t at = status.find("\nThreads:");
    return status.substr(at, status.find('\n', at + 1) - at);
  };
  const std::string alone = threads();
  std::mutex lock;
  std::condition_variable wake;
  bool done = false;
  // The extra thread blocks until done is set after the second read, so that read sees one more
  // thread than the first.
  std::thread other([&] {
    std::unique_lock<std::mutex> guard(lock);
    wake.wait(guard, [&] { return done; });
  });
  const std::string withOther = threads();
  {
    const std::lock_guard<std::mutex> guard(lock);
    done = true;
  }
  wake.notify_one();
  other.join();
  EXPECT_NE(alone, withOther);
}

// More changes than the kernel queues: the cache cannot tell which, so it
// forgets everything.
TEST_F(ReadCacheTest, OverflowOfTheChangeQueueForgetsEverything) {
  std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
  long limit = 0;
  // Skips when the limit cannot be read, is not positive, or is too large to exceed in reasonable
  // time.
  if (!(limitFile >> limit) || limit <= 0 || limit > 200000) GTEST_SKIP() << "queue limit " << limit;
  Write(root_.Path() / "etc/a", "a");
  Write(root_.Path() / "etc/b", "b");
  Write(root_.Path() / "proc/meminfo", "old");
  const ReadCache::Scope cache;
  ASSERT_EQ(FileOf(root_.Path() / "proc/meminfo"), "old");
  ASSERT_EQ(FileOf(root_.Path() / "etc/a"), "a");
  {
    // Alternating files: equal events in a row would be merged into one.
    std::ofstream a(root_.Path() / "etc/a"), b(root_.Path() / "etc/b");
    // limit+1 rounds, each flushing a write to each of two files, queue more than limit events, so
    // the queue overflows.
    for (long i = 0; i <= limit; ++i) {
      a << 'x' << std::flush;
      b << 'x' << std::flush;
    }
  }
  // Its own change is lost with the full queue: only the overflow tells.
  {
    // Opening with in and out does not truncate, so "new" overwrites "old" in place.
    std::fstream meminfo(root_.Path() / "proc/meminfo", std::ios::in | std::ios::out);
    meminfo << "new";
  }
  ReadCache::Refresh();
  // Refresh sees the overflow and forgets every entry, so the new content is read even though its
  // own event was lost.
  EXPECT_EQ(FileOf(root_.Path() / "proc/meminfo"), "new");
}

// A recorded process that ends, and one that starts, between two cycles.
TEST_F(ReadCacheTest, ProcessesComeAndGoBetweenRefreshes) {
  const fs::path proc = root_.Path() / "proc";
  Write(proc / "10/status", "Uid:\t0\t0\t0\t0\n");
  // Builds a fake process 10 with a status file, an exe link and one descriptor link to a socket.
  fs::create_symlink("/usr/sbin/sshd", proc / "10/exe");
  fs::create_directories(proc / "10/fd");
  fs::create_symlink("socket:[77]", proc / "10/fd/3");
  const ReadCache::Scope cache;
  std::vector<unsigned long> ids;
  ASSERT_EQ(ListProcessIds(&ids), 0);
  EXPECT_EQ(ids, std::vector<unsigned long>{10});
  ProcessDirectory process;
  ASSERT_EQ(process.Open(10), 0);
  EXPECT_EQ(process.Executable(), "/usr/sbin/sshd");
  std::vector<std::string> targets;
  ASSERT_EQ(process.ListDescriptorTargets(&targets), 0);
  EXPECT_EQ(targets, std::vector<std::string>{"socket:[77]"});

  // Between the refreshes, process 10 disappears and process 11 appears, with no fd folder.
  fs::remove_all(proc / "10");
  Write(proc / "11/status", "Uid:\t1000\t1000\t1000\t1000\n");
  fs::create_symlink("/usr/bin/nc", proc / "11/exe");
  ReadCache::Refresh();
  ASSERT_EQ(ListProcessIds(&ids), 0);
  EXPECT_EQ(ids, std::vector<unsigned long>{11});
  EXPECT_EQ(process.Open(10), ENOENT);
  ASSERT_EQ(process.Open(11), 0);
  EXPECT_EQ(process.Executable(), "/usr/bin/nc");
  std::string status;
  ASSERT_EQ(process.ReadStatus(&status), 0);
  EXPECT_EQ(status, "Uid:\t1000\t1000\t1000\t1000\n");
  // The ProcessDirectory now refers to 11, which has no fd folder, so listing descriptors fails.
  EXPECT_EQ(process.ListDescriptorTargets(&targets), ENOENT);
}

}  // namespace
}  // namespace kw
