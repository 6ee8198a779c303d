/*
 * Tests the environment provider's item queries through Get and its static helpers. Two tests
 * point the provider's reads of /proc, /etc/passwd and /proc/meminfo at a temporary fixture tree
 * through platform::ScopedHostRoot, while the rest read the live host. Get is checked for the
 * shape of each item's list and for wrapping each failure in an outer exception that keeps its
 * cause. It is also run on several threads at once against one provider.
 */
#include "monitoring/EnvironmentInformationProvider.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Exception.h"
#include "platform/HostRoot.h"
#include "platform/UserAccounts.h"
#include "serialization/AttributeList.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {
using namespace kw::test;
namespace fs = std::filesystem;

// Copies each item by its Data pointer and Length, so the text is taken by length rather than up
// to a terminator.
std::vector<std::string> Texts(const List<NewString>& items) {
  std::vector<std::string> texts;
  for (const NewString& item : items) texts.emplace_back(item.Data(), static_cast<size_t>(item.Length()));
  return texts;
}

// The name of the account running the test, which is the owner expected beside this process.
std::string OwnName() {
  std::string name;
  platform::UserNameOf(platform::CurrentUserId(), &name);
  return name;
}

// A /proc of fixture processes under a temporary host root.
class FixtureProc {
 public:
  // The proc directory exists from the start, so a fixture with no processes is still an empty
  // process table.
  FixtureProc() { fs::create_directories(root_.Path() / "proc"); }
  // A process with an executable link (none when exe is empty) and a status
  // text (none when status is empty).
  FixtureProc& Process(int id, const std::string& exe, const std::string& status) {
    // The exe link is created as a symbolic link whose target need not exist, so the provider is
    // checked on the link's text alone, suffixes such as " (deleted)" included. Process returns
    // the fixture for chaining.
    const fs::path directory = root_.Path() / "proc" / std::to_string(id);
    fs::create_directories(directory);
    if (!exe.empty()) fs::create_symlink(exe, directory / "exe");
    if (!status.empty()) root_.Write("proc/" + std::to_string(id) + "/status", status);
    return *this;
  }
  std::string Root() const { return root_.Path().string(); }

 private:
  TemporaryDirectory root_;
};

// A minimal status text with a Uid line whose first field is the given uid, followed by three zero
// fields.
std::string StatusOf(const std::string& uid) { return "Name:\tx\nUid:\t" + uid + "\t0\t0\t0\n"; }

// Pid 300 has no exe link, so it shows as a placeholder with no owner suffix even when owners are
// asked for. A uid with no account in the fixture passwd shows as its number, a non-numeric uid
// leaves the owner empty after the colon, and a colon inside a path is kept as is.
TEST(EnvironmentInformationProviderTest, ProcessItemsOnAFixtureProc) {
  FixtureProc proc;
  proc.Process(1, "/sbin/init", StatusOf("0"))
      .Process(20, "/usr/bin/worker (deleted)", StatusOf("0"))
      .Process(300, "", StatusOf("0"))                              // executable not readable
      .Process(4000, "/opt/a:b/tool", StatusOf("4000000123"))       // uid without an account
      .Process(5000, "/usr/bin/odd", "Name:\todd\nUid:\tnone\n");   // no numeric uid
  // A non-numeric entry under proc must be skipped, not listed as a process.
  fs::create_directories(fs::path(proc.Root()) / "proc" / "sys");
  // Owners are the root's own accounts.
  fs::create_directories(fs::path(proc.Root()) / "etc");
  std::ofstream(fs::path(proc.Root()) / "etc" / "passwd") << "superuser:x:0:0::/:/bin/sh\n";
  // From here on the provider reads the fixture tree, so uid 0 resolves to "superuser" from the
  // fixture passwd, not from the host's.
  platform::ScopedHostRoot fixture(proc.Root());
  const std::string rootName = "superuser";

  // The list's order is not part of the contract, so both lists are sorted before comparing.
  std::vector<std::string> items = Texts(EnvironmentInformationProvider::ListProcesses(true));
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, (std::vector<std::string>{"(Unknown process (pid=300))", "/opt/a:b/tool:4000000123",
                                             "/sbin/init:" + rootName, "/usr/bin/odd:",
                                             "/usr/bin/worker (deleted):" + rootName}));
  std::vector<std::string> names = Texts(EnvironmentInformationProvider::ListProcesses(false));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"(Unknown process (pid=300))", "/opt/a:b/tool", "/sbin/init",
                                             "/usr/bin/odd", "/usr/bin/worker (deleted)"}));

  EXPECT_EQ(StdText(String(EnvironmentInformationProvider::GetProcessName(1))), "/sbin/init");
  // Where the list shows a placeholder for pid 300, GetProcessName returns empty text.
  EXPECT_EQ(StdText(String(EnvironmentInformationProvider::GetProcessName(300))), "");
  EXPECT_EQ(StdText(String(EnvironmentInformationProvider::GetProcessOwner(4000))), "4000000123");
  // A process that has ended, or whose status has gone, has no owner.
  EXPECT_EQ(StdText(String(EnvironmentInformationProvider::GetProcessOwner(77))), "");
  // With its status gone, pid 1 has no owner even though its exe link remains.
  fs::remove(fs::path(proc.Root()) / "proc" / "1" / "status");
  EXPECT_EQ(StdText(String(EnvironmentInformationProvider::GetProcessOwner(1))), "");
}

// On the live /proc, the test's own executable appears as its resolved path, a colon and the
// current user's name.
TEST(EnvironmentInformationProviderTest, OwnProcessAppearsWithPathAndUser) {
  EnvironmentInformationProvider provider;
  const std::vector<std::string> items = Texts(provider.Get("Processes"));
  const std::string own = fs::read_symlink("/proc/self/exe").string() + ":" + OwnName();
  EXPECT_NE(std::find(items.begin(), items.end(), own), items.end()) << own;
  EXPECT_EQ(StdText(String(EnvironmentInformationProvider::GetProcessOwner(static_cast<unsigned long>(getpid())))),
            OwnName());
}

// Each of these items is a single value. Memory is a whole percent from 0 to 100, and time is
// seconds since the epoch, within five of time().
TEST(EnvironmentInformationProviderTest, MemoryAndTimeAreOneItemEach) {
  EnvironmentInformationProvider provider;
  const List<NewString> memory = provider.Get("Memory Utilization");
  ASSERT_EQ(memory.Count(), 1);
  const int percent = std::atoi(StdText(String(memory[0])).c_str());
  EXPECT_GE(percent, 0);
  EXPECT_LE(percent, 100);
  const List<NewString> time = provider.Get("System Time");
  ASSERT_EQ(time.Count(), 1);
  EXPECT_NEAR(std::atoll(StdText(String(time[0])).c_str()), static_cast<long long>(::time(nullptr)), 5);
  EXPECT_GT(EnvironmentInformationProvider::GetPageFileMegabytes(), 0);
  EXPECT_GT(EnvironmentInformationProvider::GetUptimeSeconds(), 0u);
}

// Utilization is the used share of MemTotal: (67108864 - 16777216) / 67108864 = 75 percent. With
// SwapTotal 0, the page file size of 65536 MB equals MemTotal's 67108864 kB divided by 1024.
TEST(EnvironmentInformationProviderTest, MemoryUtilizationOnFixtureMeminfo) {
  TemporaryDirectory root;
  fs::create_directories(root.Path() / "proc");
  root.Write("proc/meminfo", "MemTotal: 67108864 kB\nMemAvailable: 16777216 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n");
  platform::ScopedHostRoot fixture(root.Path().string());
  EnvironmentInformationProvider provider;
  EXPECT_EQ(Texts(provider.Get("Memory Utilization")), (std::vector<std::string>{"75"}));
  EXPECT_EQ(EnvironmentInformationProvider::GetPageFileMegabytes(), 65536);
}

// Builds the "Directory" parameter that Folder Contents reads.
AttributeList DirectoryParameter(const std::string& directory) {
  AttributeList parameters;
  parameters.Add(String("Directory"), String(directory.c_str()));
  return parameters;
}

// Items are the directory's immediate entries as full paths, the directory text plus "/" plus the
// name, subdirectories included.
TEST(EnvironmentInformationProviderTest, FolderContentsAreDirectoryAndEntryNames) {
  TemporaryDirectory directory;
  directory.Write("b.txt", "");
  fs::create_directories(directory.Path() / "sub");
  EnvironmentInformationProvider provider;
  std::vector<std::string> items = Texts(provider.Get("Folder Contents", DirectoryParameter(directory.Path().string())));
  std::sort(items.begin(), items.end());
  const std::string base = directory.Path().string() + "/";
  EXPECT_EQ(items, (std::vector<std::string>{base + "b.txt", base + "sub"}));

  // The directory through an environment reference, written with "\".
  setenv("KW_TEST_FOLDER", directory.Path().string().c_str(), 1);
  // %KW_TEST_FOLDER% is expanded from the environment and the backslash is taken as a separator.
  // This lists the empty sub directory and so yields nothing.
  items = Texts(provider.Get("Folder Contents", DirectoryParameter("%KW_TEST_FOLDER%\\sub")));
  // Unset right after the call so the variable does not leak into other tests.
  unsetenv("KW_TEST_FOLDER");
  EXPECT_TRUE(items.empty());

  EXPECT_TRUE(Texts(EnvironmentInformationProvider::ListFolder(NewString((base + "sub/").c_str()), true)).empty());
  // With false, ListFolder gives bare entry names without the directory.
  items = Texts(EnvironmentInformationProvider::ListFolder(NewString(base.c_str()), false));
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, (std::vector<std::string>{"b.txt", "sub"}));
}

// Each failure of an item leaves Get as the wrapped kind, its cause kept.
TEST(EnvironmentInformationProviderTest, GetWrapsFailures) {
  TemporaryDirectory directory;
  directory.Write("file", "");
  // Ensures the variable is really absent, whatever the environment held.
  unsetenv("KW_TEST_UNSET");
  // The outer kind follows the cause. A missing item, parameter or variable gives
  // ItemNotFoundException wrapped as NotInitializedException, and a file-system failure gives
  // FileException wrapped as a plain Exception. Item names are matched with case, so "processes"
  // is unknown. A registry query with no registry root fails as a plain Exception inside a plain
  // Exception.
  struct Case {
    const char* label;
    const char* item;
    AttributeList parameters;
    const char* kind;
    const char* causeKind;
  } cases[] = {
      {"unknown item", "processes", AttributeList(), "NotInitializedException", "ItemNotFoundException"},
      {"no Directory", "Folder Contents", AttributeList(), "NotInitializedException", "ItemNotFoundException"},
      {"unset variable", "Folder Contents", DirectoryParameter("%KW_TEST_UNSET%"), "NotInitializedException",
       "ItemNotFoundException"},
      {"missing directory", "Folder Contents", DirectoryParameter(directory.Path().string() + "/none"), "Exception",
       "FileException"},
      {"a file as directory", "Folder Contents", DirectoryParameter(directory.Path().string() + "/file"), "Exception",
       "FileException"},
      {"registry without root", "Registry Key Values", DirectoryParameter("nowhere"), "Exception", "Exception"},
  };
  EnvironmentInformationProvider provider;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      provider.Get(c.item, c.parameters);
      // ADD_FAILURE lets the remaining cases run.
      ADD_FAILURE() << "no exception";
    } catch (const Exception& failure) {
      EXPECT_EQ(StdText(failure.GetType()), c.kind);
      EXPECT_EQ(StdText(failure.GetMessage()), "Error during call to EnvironmentInformationProvider::Get().");
      ASSERT_NE(failure.GetCause(), nullptr);
      EXPECT_EQ(StdText(failure.GetCause()->GetType()), c.causeKind);
    }
  }
  try {
    provider.Get("Bogus");
  } catch (const NotInitializedException& failure) {
    // The inner message appends "Item was: " and the quoted item name directly after the outer
    // text.
    EXPECT_EQ(StdText(failure.GetCause()->GetMessage()),
              "Error during call to EnvironmentInformationProvider::Get().Item was: 'Bogus'");
  }
}

// An environment value is returned whole, spaces included, and a missing one throws
// ItemNotFoundException naming it. The OS is reported as Linux, and the version text is the
// build's version string, with the product prefix when asked for. The module directory ends in
// '/'.
TEST(EnvironmentInformationProviderTest, StaticFacts) {
  setenv("KW_TEST_VALUE", "a b", 1);
  EXPECT_EQ(StdText(EnvironmentInformationProvider::GetEnvironmentValue("KW_TEST_VALUE")), "a b");
  unsetenv("KW_TEST_VALUE");
  try {
    EnvironmentInformationProvider::GetEnvironmentValue("KW_TEST_VALUE");
    ADD_FAILURE() << "no exception";
  } catch (const ItemNotFoundException& failure) {
    EXPECT_EQ(StdText(failure.GetMessage()), "String KW_TEST_VALUE was not found in the environment.");
  }
  const OSVersion version = EnvironmentInformationProvider::GetOSVersion();
  EXPECT_EQ(version.platformCode, OSVersion::kLinux);
  EXPECT_NE(version.platformCode, 0);
  EXPECT_NE(version.platformCode, 1);
  EXPECT_NE(version.platformCode, 5);
  EXPECT_GE(version.majorVersion, 2u);
  EXPECT_EQ(StdText(String(EnvironmentInformationProvider::GetVersionText(false))), KW_VERSION_STRING);
  EXPECT_EQ(StdText(String(EnvironmentInformationProvider::GetVersionText(true))),
            std::string("Kestrelward Lanthor v.") + KW_VERSION_STRING);
  const std::string directory = StdText(String(EnvironmentInformationProvider::GetModuleDirectory()));
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.back(), '/');
}

// Monitors share the registered provider: Get runs on several threads at once.
TEST(EnvironmentInformationProviderTest, GetFromSeveralThreads) {
  // Four threads each call Get five times per item on the one provider. The directory holds the
  // single entry "a", so Folder Contents must list exactly one item every time; any exception or
  // wrong count bumps the atomic counter.
  EnvironmentInformationProvider provider;
  TemporaryDirectory directory;
  directory.Write("a", "");
  const AttributeList parameters = DirectoryParameter(directory.Path().string());
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 5; ++i) {
        try {
          if (provider.Get("Processes").IsEmpty()) ++failures;
          if (provider.Get("Folder Contents", parameters).Count() != 1) ++failures;
          provider.Get("Memory Utilization");
        } catch (const Exception&) {
          ++failures;
        }
      }
    });
  }
  // Joining all threads before reading failures makes the count final.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace kw
