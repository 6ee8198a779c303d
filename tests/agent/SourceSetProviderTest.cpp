/*
 * Exercises a provider that lists the members of named folder and location sets, passed as one
 * parameter attribute built by MakeParameters, and tells a callback once when a member stops being
 * readable and once when it comes back. That memory of gaps is shared with clones and with the
 * copy a host agent tree registers in the provider factory singleton under SourceSets, so a gap
 * found by Preflight is not told again by later cycles. Cycle runs one Get and sorts its items;
 * the registration tests build a tree, call Preflight or CurrentGaps and drive the registered
 * provider directly.
 */
#include "agent/SourceSetProvider.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "agent/HostAgentTree.h"
#include "monitoring/InformationProviderFactory.h"
#include "platform/HostRoot.h"
#include "foundation/Exception.h"
#include "serialization/Attribute.h"
#include "serialization/AttributeList.h"
#include "serialization/TextView.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {
using namespace kw::test;
namespace fs = std::filesystem;

// Members are built in declaration order, so events_ exists before provider_'s callback can append
// to it; the provider starts with no known gaps.
class SourceSetProviderTest : public testing::Test {
 protected:
  // The cycle a monitor runs: its parameters text parsed into one attribute.
  std::vector<std::string> Cycle(const std::string& item, const std::string& name,
                                 const std::vector<std::string>& paths) {
    // The whole parameters text is the attribute's single value, with a null second argument;
    // sorting makes the result independent of member order.
    AttributeList parameters;
    parameters.Add(Attribute(TextOf(agent::SourceSetProvider::MakeParameters(name, paths)),
                             nullptr));
    std::vector<std::string> items;
    for (const NewString& entry : provider_.Get(TextOf(item), parameters)) {
      items.emplace_back(ViewOf(entry));
    }
    std::sort(items.begin(), items.end());
    return items;
  }

  TemporaryDirectory directory_;
  std::vector<std::string> events_;
  agent::SourceSetProvider provider_{[this](const std::string& line) { events_.push_back(line); },
                                     {}};
};

TEST_F(SourceSetProviderTest, FolderSetLeavesOutUnreadableMembersAndTellsOnce) {
  const std::string a = (directory_.Path() / "a").string();
  const std::string b = (directory_.Path() / "b").string();
  fs::create_directory(a);
  directory_.Write("a/one", "1");
  // A name holding a newline must come back as one item, not split into two.
  directory_.Write("a/two\nlines", "2");
  EXPECT_EQ(Cycle("Folder Set Contents", "Directories", {a, b}),
            (std::vector<std::string>{a + "/one", a + "/two\nlines"}));
  // The same cycle again, with b still missing, adds no second event: a gap is told once.
  EXPECT_EQ(Cycle("Folder Set Contents", "Directories", {a, b}).size(), 2u);
  ASSERT_EQ(events_.size(), 1u);
  // The line starts with the member and then a parenthesized reason whose wording comes from the
  // system, so only the prefix is compared.
  EXPECT_EQ(events_[0].rfind("Not watched: folder '" + b + "' (", 0), 0u) << events_[0];

  fs::create_directory(b);
  directory_.Write("b/three", "3");
  EXPECT_EQ(Cycle("Folder Set Contents", "Directories", {a, b}),
            (std::vector<std::string>{a + "/one", a + "/two\nlines", b + "/three"}));
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[1], "Now watched: folder '" + b + "'.");
  // A member listed twice counts once.
  EXPECT_EQ(Cycle("Folder Set Contents", "Directories", {b, b + "/"}).size(), 1u);
}

TEST_F(SourceSetProviderTest, RegistrySetPrefixesEachValueWithItsDirectory) {
  const std::string units = (directory_.Path() / "units").string();
  // A subdirectory and a unit file: the file yields its path followed by its contents, the
  // directory its path alone; sorted, the file comes first.
  fs::create_directories(units + "/wants");
  directory_.Write("units/demo.service", "[Service]\nExecStart=/bin/true\n");
  const std::vector<std::string> items =
      Cycle("Registry Key Set Values", "Locations", {units, units + "/missing"});
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].rfind(units + "/demo.service", 0), 0u) << items[0];
  EXPECT_NE(items[0].find("ExecStart=/bin/true"), std::string::npos);
  EXPECT_EQ(items[1], units + "/wants");
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].rfind("Not watched: location '" + units + "/missing' (", 0), 0u);
}

TEST_F(SourceSetProviderTest, KnownGapsAreNotToldAgainAndCopiesShareTheMemory) {
  const std::string gone = (directory_.Path() / "gone").string();
  // Built already knowing gone's folder name as a gap, so the first cycle lists nothing and tells
  // nothing.
  agent::SourceSetProvider told([this](const std::string& line) { events_.push_back(line); },
                                {{agent::SourceSetProvider::FolderName(gone), "gone"}});
  std::unique_ptr<agent::SourceSetProvider> copy(told.Clone());
  AttributeList parameters;
  parameters.Add(Attribute(
      TextOf(agent::SourceSetProvider::MakeParameters("Directories", {gone})), nullptr));
  EXPECT_EQ(copy->Get(NewString("Folder Set Contents"), parameters).Count(), 0u);
  EXPECT_TRUE(events_.empty());
  fs::create_directory(gone);
  // Both the original and its clone see the folder return, yet only one line appears: the clone
  // shares the original's memory rather than holding its own.
  told.Get(NewString("Folder Set Contents"), parameters);
  copy->Get(NewString("Folder Set Contents"), parameters);
  EXPECT_EQ(events_, (std::vector<std::string>{"Now watched: folder '" + gone + "'."}));
}

TEST_F(SourceSetProviderTest, UnknownItemFails) {
  // The item name must match exactly; a name close to Folder Set Contents is still unknown.
  EXPECT_THROW(Cycle("Folder Contents", "Directories", {}), ItemNotFoundException);
}

// The tree's preflight registers the provider beside the library's own.
TEST(SourceSetRegistrationTest, PreflightRegistersTheProvider) {
  TemporaryDirectory directory;
  agent::AgentConfiguration configuration = agent::DefaultAgentConfiguration();
  configuration.folders = {(directory.Path() / "missing").string()};
  configuration.locations = {directory.Path().string()};
  // Turns off the leaves that would add host gaps of their own, leaving only the one missing
  // folder; the locations set is the existing temporary directory and adds none.
  for (const char* other :
       {"Running Processes", "Logged-On Users", "Listening Ports", "TCP Connections"}) {
    for (agent::LeafSetting& leaf : configuration.leaves) {
      if (leaf.label == other) leaf.enabled = false;
    }
  }
  // The factory keeps the provider beyond this test: it owns what it writes to.
  auto events = std::make_shared<std::vector<std::string>>();
  auto tree = agent::MakeHostAgentTree(configuration, directory.Path().string(),
                                       [events](const std::string& line) { events->push_back(line); });
  const std::vector<agent::WatchGap> gaps = tree->Preflight();
  ASSERT_EQ(gaps.size(), 1u);
  EXPECT_EQ(gaps[0].what, "folder '" + (directory.Path() / "missing").string() + "'");
  // The reason is the system's error text for a missing path.
  EXPECT_EQ(gaps[0].reason, "No such file or directory");
  InformationProviderFactory& factory = InformationProviderFactory::Instance();
  // The provider is found by the name SourceSets; Environment still being found shows registration
  // added to the factory's providers rather than replacing them.
  InformationProvider* provider = factory.GetProvider(String("SourceSets"));
  ASSERT_NE(dynamic_cast<agent::SourceSetProvider*>(provider), nullptr);
  EXPECT_NE(factory.GetProvider(String("Environment")), nullptr);
  // The registered copy knows the preflight's gap: no second line for it.
  AttributeList parameters;
  parameters.Add(Attribute(TextOf(agent::SourceSetProvider::MakeParameters(
                               "Directories", configuration.folders)),
                           nullptr));
  provider->Get(NewString("Folder Set Contents"), parameters);
  EXPECT_TRUE(events->empty());
}

// The tree's gaps follow the source sets: a member that comes back leaves
// them, one that starts failing joins them with its reason.
TEST(SourceSetRegistrationTest, CurrentGapsFollowTheSourceSets) {
  TemporaryDirectory directory;
  const std::string late = (directory.Path() / "late").string();
  const std::string doomed = (directory.Path() / "doomed").string();
  // late starts missing and doomed present, so Preflight finds exactly one gap; only the Windows
  // Folder leaf is on, so no other leaf adds gaps.
  fs::create_directory(doomed);
  agent::AgentConfiguration configuration = agent::DefaultAgentConfiguration();
  configuration.folders = {late, doomed};
  for (agent::LeafSetting& leaf : configuration.leaves) {
    leaf.enabled = leaf.label == "Windows Folder";
  }
  auto events = std::make_shared<std::vector<std::string>>();
  auto tree = agent::MakeHostAgentTree(configuration, directory.Path().string(),
                                       [events](const std::string& line) { events->push_back(line); });
  ASSERT_EQ(tree->Preflight().size(), 1u);
  std::vector<agent::WatchGap> gaps = tree->CurrentGaps();
  ASSERT_EQ(gaps.size(), 1u);
  EXPECT_EQ(gaps[0].what, "folder '" + late + "'");
  EXPECT_EQ(gaps[0].reason, "No such file or directory");

  // Swaps the two states on disk, then runs one cycle through the factory's provider; CurrentGaps
  // must now reflect that cycle, not the preflight.
  fs::create_directory(late);
  fs::remove(doomed);
  AttributeList parameters;
  parameters.Add(Attribute(TextOf(agent::SourceSetProvider::MakeParameters(
                               "Directories", configuration.folders)),
                           nullptr));
  InformationProviderFactory::Instance()
      .GetProvider(String("SourceSets"))
      ->Get(NewString("Folder Set Contents"), parameters);
  // One cycle over both members tells two lines, late's return first and doomed's loss second.
  ASSERT_EQ(events->size(), 2u);
  EXPECT_EQ((*events)[0], "Now watched: folder '" + late + "'.");
  gaps = tree->CurrentGaps();
  ASSERT_EQ(gaps.size(), 1u);
  EXPECT_EQ(gaps[0].what, "folder '" + doomed + "'");
  // The told line carries the same reason the gap holds, in parentheses and followed by a period.
  EXPECT_EQ((*events)[1], "Not watched: folder '" + doomed + "' (" + gaps[0].reason + ").");
}

// A host without login records: a gap, not a failure.
TEST(HostGapsTest, NoLoginRecordsIsAGap) {
  TemporaryDirectory root;
  // An empty directory as host root has no login records, so the logged-on users leaf reports a
  // gap instead of throwing; the tree is made while that root is in force.
  platform::ScopedHostRoot scoped(root.Path().string());
  agent::AgentConfiguration configuration = agent::DefaultAgentConfiguration();
  for (agent::LeafSetting& leaf : configuration.leaves) {
    leaf.enabled = leaf.label == "Logged-On Users";
  }
  auto tree = agent::MakeHostAgentTree(configuration, root.Path().string(), [](const std::string&) {});
  const std::vector<agent::WatchGap> gaps = tree->Preflight();
  ASSERT_EQ(gaps.size(), 1u);
  EXPECT_EQ(gaps[0].what, "logged-on users");
  EXPECT_EQ(gaps[0].reason.rfind("no login records in '" + root.Path().string() + "/", 0), 0u)
      << gaps[0].reason;
}

TEST(SourceSetParametersTest, RegistryLocationOfADirectory) {
  // Each slash becomes a backslash under HKEY_LOCAL_MACHINE, the leading one included: /etc/cron.d
  // gives HKEY_LOCAL_MACHINE\etc\cron.d.
  EXPECT_EQ(agent::SourceSetProvider::RegistryLocation("/etc/cron.d"), "HKEY_LOCAL_MACHINE\\etc\\cron.d");
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {
using namespace kw::test;
namespace fs = std::filesystem;

// Sockets whose owners this user cannot see: one gap naming how many.
TEST(HostGapsTest, SocketsWithoutVisibleOwnersAreAGap) {
  TemporaryDirectory root;
  fs::create_directories(root.Path() / "proc/net");
  // Three rows in the kernel's /proc/net/tcp layout with states 0A (listening), 01 (established)
  // and 06 (time wait); the root holds no process directories, so none of them has a visible
  // owner.
  root.Write("proc/net/tcp",
             "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
             "timeout inode\n"
             "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0  "
             "      0 4242 1 0000000000000000 100 0 0 10 0\n"
             "   1: 0100007F:1F91 0100007F:D431 01 00000000:00000000 00:00000000 00000000     0  "
             "      0 4243 1 0000000000000000 100 0 0 10 0\n"
             "   2: 0100007F:1F92 0100007F:D432 06 00000000:00000000 00:00000000 00000000     0  "
             "      0 0 1 0000000000000000 100 0 0 10 0\n");
  platform::ScopedHostRoot scoped(root.Path().string());
  agent::AgentConfiguration configuration = agent::DefaultAgentConfiguration();
  // Only Listening Ports is on, so the single gap must come from the socket owners.
  for (agent::LeafSetting& leaf : configuration.leaves) leaf.enabled = leaf.label == "Listening Ports";
  auto tree = agent::MakeHostAgentTree(configuration, root.Path().string(), [](const std::string&) {});
  const std::vector<agent::WatchGap> gaps = tree->Preflight();
  ASSERT_EQ(gaps.size(), 1u);
  // The listener and the established connection; not the closing one.
  EXPECT_EQ(gaps[0].what, "the owners of 2 sockets");
}

}  // namespace
}  // namespace kw
