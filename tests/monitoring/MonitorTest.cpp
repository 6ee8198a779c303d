/*
 * Exercises the monitor base class through TestMonitor and a stub provider whose item lists each
 * test sets. The first DoJob cycle is a baseline that reports everything to System; each later
 * cycle compares the new list with the held one and routes added items at 0.99 and removed items
 * at -0.99 to System, then both together to the upstream monitor. Other tests check the exception
 * chains and texts for missing setup or failing providers, the random period, refusal to
 * serialize, and how copies rebind their folder watcher. The rest cover recovery after a failed
 * cycle, and one-at-a-time cycles with a wait that gives up after 1000 ms.
 */
#include "monitoring/Monitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Exception.h"
#include "learning/Vector.h"
#include "monitoring/FolderWatcher.h"
#include "tests/monitoring/MonitorTesting.h"
#include "tests/testing/Await.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {

using namespace kw::test;
using Lines = std::vector<std::string>;

// The causes of failure as "type  -  message" lines, outermost first.
Lines Chain(const Exception& failure) {
  Lines chain;
  // Follows GetCause until null, so front() is the outermost wrapper and back() the root cause,
  // which is how the tests below compare chains.
  for (const Exception* link = &failure; link != nullptr; link = link->GetCause()) {
    chain.push_back(StdText(link->ToString()));
  }
  return chain;
}

class MonitorTest : public ::testing::Test {
 protected:
  // Each fixture registers a fresh stub under a new unique name; the factory's copy shares state
  // with provider_, so items and hooks set here are what the monitor sees.
  MonitorTest() : provider_(StubProvider::Register(UniqueName("Stub"))) {}

  // A monitor on this test's provider, tied to the system monitor, recording
  // what it routes.
  TestMonitor MakeMonitor(const std::string& name = "Watcher") {
    TestMonitor monitor(name, StdText(provider_.GetName()));
    // With recording on, routed messages go to Routed() instead of the system monitor, but the
    // system monitor must still be set or DoJob fails.
    monitor.SetSystemMonitor(&system_);
    monitor.SetRecording(true);
    return monitor;
  }

  std::string EventLog() const { return home_.Read("KestrelwardEventLog.kwl"); }

  // Declared before system_, so it is built before the system monitor and destroyed after it.
  TemporaryDirectory home_{true};
  SystemMonitor system_;
  StubProvider provider_;
};

TEST_F(MonitorTest, TheFirstCycleIsTheBaselineAndLaterOnesAlsoReportUpstream) {
  TestMonitor monitor = MakeMonitor();
  provider_.SetItems({"a", "b"});
  monitor.DoJob();
  // The baseline reports all items as added and an empty removal between the start and end
  // markers, and sends nothing to Up.
  EXPECT_EQ(monitor.Routed(), (Lines{
                                  "System|(INFO)|test body|Monitor 'Watcher' baselining.",
                                  "System|0|** Start baseline **",
                                  "System|0.99|a * b",
                                  "System|-0.99|",
                                  "System|(INFO)|test body|Monitor 'Watcher' baselined.",
                                  "System|0|** End baseline **",
                              }));
  EXPECT_TRUE(monitor.IsBaselined());

  monitor.ClearRecord();
  provider_.SetItems({"b", "c", "c"});
  monitor.DoJob();
  // Old list a, b and new list b, c, c: both c entries are new, so both are reported; a was
  // dropped. The Up body joins added then removed.
  EXPECT_EQ(monitor.Routed(), (Lines{"System|0.99|c * c", "System|-0.99|a", "Up|0.99|c * c * a"}));
  // The new list, duplicates included, becomes the reference for the next cycle.
  EXPECT_EQ(StdText(String(TestMonitor::JoinItems(monitor.GetItems()))), "b * c * c");

  // An item the old list holds is not reported, however often it comes.
  monitor.ClearRecord();
  provider_.SetItems({"b", "b", "c"});
  monitor.DoJob();
  // Every new item is in the old list and every old one is in the new, so all bodies are empty,
  // yet the three messages are still sent.
  EXPECT_EQ(monitor.Routed(), (Lines{"System|0.99|", "System|-0.99|", "Up|0.99|"}));
}

// Long lists with many duplicates and near-equal items: the reports are the
// plain list differences (left order, duplicates kept).
TEST_F(MonitorTest, ChangesOfLongListsAreTheListDifferences) {
  const auto items = [](int count, int step, int modulus) {
    std::vector<std::string> list;
    // With count 3000, step 7 and modulus 2000, i and i+2000 give the same item (0 and 2000 both
    // give item-0), so the first 1000 items repeat. Step 11 over 2600 gives 2500 distinct items.
    // Items such as item-1 and item-10 share prefixes.
    for (int i = 0; i < count; ++i) list.push_back("/data/item-" + std::to_string(i * step % modulus));
    return list;
  };
  // Keeps left's order and duplicates and drops any item found anywhere in right, the rule the
  // monitor's reports are expected to follow.
  const auto difference = [](const std::vector<std::string>& left, const std::vector<std::string>& right) {
    std::string joined;
    for (const std::string& item : left) {
      if (std::find(right.begin(), right.end(), item) != right.end()) continue;
      joined += (joined.empty() ? "" : " * ") + item;
    }
    return joined;
  };
  const std::vector<std::string> before = items(3000, 7, 2000);
  const std::vector<std::string> after = items(2500, 11, 2600);
  TestMonitor monitor = MakeMonitor();
  provider_.SetItems(before);
  monitor.DoJob();
  monitor.ClearRecord();
  provider_.SetItems(after);
  monitor.DoJob();
  const std::string added = difference(after, before);
  const std::string removed = difference(before, after);
  // Guards against a trivially passing comparison of empty bodies.
  ASSERT_FALSE(added.empty());
  ASSERT_FALSE(removed.empty());
  EXPECT_EQ(monitor.Routed(), (Lines{"System|0.99|" + added, "System|-0.99|" + removed,
                                     "Up|0.99|" + added + " * " + removed}));
}

TEST_F(MonitorTest, AMonitorWithoutAFactoryItemReportsEmptyBodiesAndAsksNoProvider) {
  // An empty factory item makes every cycle see an empty list, so the change cycle's bodies are
  // empty.
  TestMonitor monitor("Quiet", "");
  monitor.SetSystemMonitor(&system_);
  monitor.SetRecording(true);
  monitor.DoJob();
  monitor.ClearRecord();
  monitor.DoJob();
  EXPECT_EQ(monitor.Routed(), (Lines{"System|0.99|", "System|-0.99|", "Up|0.99|"}));
  // The stub was never called, showing that no provider lookup happened.
  EXPECT_EQ(provider_.GetState().calls, 0);
}

TEST_F(MonitorTest, MessagesToTheMonitorsOwnNameAreHandledThere) {
  TestMonitor monitor = MakeMonitor();
  Message toSelf = monitor.ConstructMessage(NewString("0.5"), NewString("x"), NewString("Watcher"));
  // DeliverMessage compares "To" with the monitor's name: a match goes to HandleMessage and is
  // recorded in Handled, anything else is routed.
  monitor.DeliverMessage(toSelf);
  Message toOther = monitor.ConstructMessage(NewString("0.5"), NewString("y"), NewString("Other"));
  monitor.DeliverMessage(toOther);
  EXPECT_EQ(monitor.Handled(), (Lines{"Watcher|0.5|x"}));
  EXPECT_EQ(monitor.Routed(), (Lines{"Other|0.5|y"}));
  // The handled body "x" became the monitor's item list.
  EXPECT_EQ(StdText(String(TestMonitor::JoinItems(monitor.GetItems()))), "x");
}

TEST_F(MonitorTest, ConstructMessageSetsTheSenderAndTheStrengthText) {
  TestMonitor monitor = MakeMonitor();
  ObjectList strengths;
  const Vector pair(List<double>{0.25, -1.5});
  const Vector single(0.99);
  strengths.Add(&pair);
  strengths.Add(&single);
  const Message message =
      monitor.ConstructMessage(strengths, NewString("p * q"), NewString("Aggregation"));
  EXPECT_EQ(Texts(message), (std::map<std::string, std::string>{{"MsgVersion", "1.0"},
                                                                {"MsgType", "Default"},
                                                                {"From", "Watcher"},
                                                                {"MonitorsToTest", "Watcher"},
                                                                {"To", "Aggregation"},
                                                                {"ResidualStrength", "0.25,-1.5,0.99"},
                                                                {"Body", "p * q"}}));
  EXPECT_EQ(StdText(String(TestMonitor::JoinItems(List<NewString>()))), "");
}

TEST_F(MonitorTest, MissingPartsFailWithTheirTexts) {
  TestMonitor lonely("Lonely", "");
  try {
    // Without a system monitor, DoJob wraps the NotInitializedException in a generic Exception
    // that names the monitor.
    lonely.DoJob();
    FAIL() << "no failure";
  } catch (const Exception& failure) {
    EXPECT_EQ(Chain(failure),
              (Lines{"Exception  -  An error has occurred during a Monitor::DoJob() call. Monitor "
                     "is: 'Lonely.'",
                     "NotInitializedException  -  System monitor not initialized for monitor "
                     "'Lonely'."}));
  }

  Message unaddressed;
  // With "To" removed, delivery fails with an ItemNotFoundException whose root cause says the
  // recipient is missing.
  unaddressed.Remove(&unaddressed.Find(String("To")));
  try {
    lonely.DeliverMessage(unaddressed);
    FAIL() << "no failure";
  } catch (const ItemNotFoundException& failure) {
    EXPECT_EQ(Chain(failure).back(),
              "NotInitializedException  -  Message undeliverable in Monitor 'Lonely' Recipient "
              "not specified.");
  }

  Message elsewhere(String("To"), String("Other"));
  try {
    // "To" names another monitor, and this one has nowhere to route it.
    lonely.DeliverMessage(elsewhere);
    FAIL() << "no failure";
  } catch (const NotInitializedException& failure) {
    EXPECT_EQ(StdText(failure.GetMessage()),
              "Message undeliverable in Monitor 'Lonely'. Upstream message handler not "
              "specified.'");
  }

  TestMonitor nameless("", "", "", "");
  EXPECT_THROW(nameless.GetName(), NotInitializedException);
  // An empty upstream name is accepted by the setter; only the getter throws.
  lonely.SetUpstreamMonitorName(NewString());
  try {
    lonely.GetUpstreamMonitorName();
    FAIL() << "no failure";
  } catch (const NotInitializedException& failure) {
    EXPECT_EQ(StdText(failure.GetMessage()),
              "Upstream monitor not initialized for monitor 'Lonely'.");
  }
}

TEST_F(MonitorTest, MakeItemListAsksTheProviderWithTheParametersAsOneAttribute) {
  TestMonitor monitor("Folder", StdText(provider_.GetName()), "Folder Contents", "Up",
                      ParametersText("Directory", "/srv/in"));
  provider_.SetItems({"/srv/in/a", "/srv/in/b"});
  const List<NewString> items = monitor.MakeItemList();
  EXPECT_EQ(StdText(String(TestMonitor::JoinItems(items))), "/srv/in/a * /srv/in/b");
  // One call was made, and the parameters text was parsed into a single Directory attribute before
  // it reached the provider.
  ASSERT_EQ(provider_.GetState().parameters.size(), 1u);
  EXPECT_EQ(Texts(provider_.GetState().parameters[0]),
            (std::map<std::string, std::string>{{"Directory", "/srv/in"}}));
  EXPECT_EQ(provider_.GetState().methods, Lines{"Folder Contents"});
}

TEST_F(MonitorTest, MakeItemListFailuresCarryTheirTexts) {
  const std::string stub = StdText(provider_.GetName());
  // For each failure, outer is the expected outermost text and last the expected root cause; an
  // empty last skips the root check.
  struct Case {
    const char* label;
    std::string factoryItem;
    NewString parameters;
    std::function<void()> failure;
    std::string outer;
    std::string last;
  } cases[] = {
      {"unknown provider", "No Such Provider", ParametersText("a", "b"), nullptr,
       "ItemNotFoundException  -  Item \"No Such Provider\" not found in factory class "
       "\"InformationProviderFactory\". ",
       "ItemNotFoundException  -  The factory associated with this object could not be found."},
      {"unknown method", stub, ParametersText("a", "b"),
       [] { throw ItemNotFoundException(String("Item was: 'Nope'")); },
       "ItemNotFoundException  -  Item was: 'Nope'",
       "ItemNotFoundException  -  The method that is associated with this factory could not be "
       "found."},
      {"provider failure", stub, ParametersText("a", "b"),
       [] { throw IOException(String("unreadable")); },
       "Exception  -  Monitor 'M' has reported an error during a call to "
       "Monitor::MakeItemList().",
       "IOException  -  unreadable"},
      {"malformed parameters", stub, NewString("12-short"), nullptr,
       "Exception  -  Monitor 'M' has reported an error during a call to "
       "Monitor::MakeItemList().",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The hook persists in the shared state, so each case sets it, nullptr included, to avoid
    // inheriting the previous case's failure.
    provider_.SetBefore(c.failure);
    TestMonitor monitor("M", c.factoryItem, "Items", "Up", c.parameters);
    try {
      monitor.MakeItemList();
      ADD_FAILURE() << "no failure";
    } catch (const Exception& failure) {
      const Lines chain = Chain(failure);
      EXPECT_EQ(chain.front(), c.outer);
      if (!c.last.empty()) {
        // An ItemNotFoundException from the provider stays outermost with the method-lookup text
        // as its cause; other failures are wrapped in an Exception naming monitor M.
        EXPECT_EQ(chain.back(), c.last);
      }
      EXPECT_GE(chain.size(), 2u);
    }
  }
}

TEST_F(MonitorTest, TheNextPeriodLiesBetween3And21Seconds) {
  TestMonitor monitor = MakeMonitor();
  // A fixed seed makes the 200 draws repeatable.
  std::srand(7);
  for (int i = 0; i < 200; ++i) {
    // Qualified call to the base version, since TestMonitor's override only sets its fixed period.
    monitor.Monitor::ScheduleNextRun();
    EXPECT_GE(monitor.Job::GetLifetime(), 3);
    EXPECT_LE(monitor.Job::GetLifetime(), 21);
  }
}

TEST_F(MonitorTest, MonitorsRefuseToBeStored) {
  TestMonitor monitor = MakeMonitor();
  try {
    monitor.Serialize();
    FAIL() << "no failure";
  } catch (const NotImplementedException& failure) {
    EXPECT_EQ(StdText(failure.GetMessage()), "Cannot Serialize Monitors.");
  }
  try {
    monitor.Deserialize(String("x"));
    FAIL() << "no failure";
  } catch (const NotImplementedException& failure) {
    EXPECT_EQ(StdText(failure.GetMessage()), "Cannot Deserialize Monitors.");
  }
}

TEST_F(MonitorTest, ACopyHasItsOwnWatcherCallingTheCopyBack) {
  TestMonitor monitor = MakeMonitor();
  FolderWatcher watcher;
  // The watcher gets a location in the test's home directory before it is attached to the monitor.
  watcher.SetLocation(URL(home_.Text()));
  monitor.SetFolderWatcher(&watcher);
  EXPECT_EQ(static_cast<int>(monitor.GetMaxRuns()), 1);
  monitor.SetItems(List<NewString>({"kept"}));

  TestMonitor copy(monitor);
  ASSERT_NE(copy.GetFolderWatcher(), nullptr);
  EXPECT_NE(copy.GetFolderWatcher(), monitor.GetFolderWatcher());
  // Copying gives the copy its own watcher, whose listener is the copy; the original's watcher
  // still calls the original.
  EXPECT_EQ(copy.GetFolderWatcher()->GetListener(), &copy);
  EXPECT_EQ(monitor.GetFolderWatcher()->GetListener(), &monitor);
  EXPECT_EQ(StdText(String(TestMonitor::JoinItems(copy.GetItems()))), "kept");

  TestMonitor assigned("Other", "");
  // Assignment takes the name and items but rebinds the watcher's listener to the assigned object.
  assigned = monitor;
  EXPECT_EQ(StdText(String(assigned.GetName())), "Watcher");
  EXPECT_EQ(assigned.GetFolderWatcher()->GetListener(), &assigned);
  EXPECT_EQ(static_cast<int>(assigned.GetMaxRuns()), 1);
}

TEST_F(MonitorTest, AFailedChangeCycleReturnsTheMonitorToItsBaselineAndNeverReachesTheWatcher) {
  TestMonitor monitor = MakeMonitor();
  // Messages must reach the system monitor here, since it is what writes the event log read below.
  monitor.SetRecording(false);  // the system monitor writes the event log
  provider_.SetItems({"a"});
  monitor.DoJob();
  ASSERT_TRUE(monitor.IsBaselined());

  provider_.SetBefore([] { throw IOException(String("gone")); });
  // OnChange catches the provider failure itself; the monitor drops its baseline and items, and
  // the record counts two cycles, the baseline and the failed one.
  EXPECT_NO_THROW(monitor.OnChange());
  EXPECT_FALSE(monitor.IsBaselined());
  EXPECT_TRUE(monitor.GetItems().IsEmpty());
  const MonitorCycleRecord record = monitor.GetCycleRecord();
  EXPECT_EQ(record.state, MonitorCycleRecord::FAILED);
  EXPECT_EQ(record.cycles, 2u);
  const Lines events = LogTexts(EventLog());
  ASSERT_FALSE(events.empty());
  // The last event-log line starts with the wrapped DoJob text; the root IOException text follows
  // within the same line.
  EXPECT_EQ(events.back().rfind("Monitor Watcher reports: Error detected during processing in "
                                "environment monitor 'Watcher'. Stack trace follows:Exception  -  "
                                "An error has occurred during a Monitor::DoJob() call.",
                                0),
            0u)
      << events.back();
  EXPECT_NE(events.back().find("IOException  -  gone"), std::string::npos);

  // The next cycle baselines again.
  provider_.SetBefore(nullptr);
  // With the hook cleared, the next cycle baselines from scratch: one item, first item "a".
  monitor.OnChange();
  EXPECT_TRUE(monitor.IsBaselined());
  EXPECT_EQ(monitor.GetCycleRecord().state, MonitorCycleRecord::BASELINED);
  EXPECT_EQ(monitor.GetCycleRecord().itemsInLastBaseline, 1u);
  EXPECT_EQ(StdText(monitor.GetCycleRecord().firstItem), "a");
  EXPECT_NE(EventLog().find("Monitor 'Watcher' baselining.\r\n"), std::string::npos);

  // Even a failure without an event log stays in the monitor.
  TestMonitor lonely("Lonely", StdText(provider_.GetName()));
  // This monitor has no system monitor to log to, yet the failure still does not escape OnChange.
  EXPECT_NO_THROW(lonely.OnChange());
}

// The job and the watcher run cycles of one monitor; they never overlap, so
// a change is reported once.
TEST_F(MonitorTest, TwoCyclesOfOneMonitorRunOneAfterTheOther) {
  TestMonitor monitor = MakeMonitor();
  provider_.SetItems({"a"});
  monitor.DoJob();
  monitor.ClearRecord();

  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  std::atomic<int> entered{0};
  // inside counts provider calls in progress, and most records the highest count seen; the 100 ms
  // sleep keeps the first call open long enough for the second cycle to try to start.
  provider_.SetBefore([&] {
    const int now = ++inside;
    if (now > most.load()) most.store(now);
    ++entered;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    --inside;
  });
  provider_.SetItems({"a", "new"});
  std::thread watcherCycle([&] { monitor.OnChange(); });
  // Waiting until the watcher cycle is inside the provider ensures DoJob starts while that cycle
  // is still running.
  AwaitCondition([&] { return entered.load() > 0; });
  monitor.DoJob();
  watcherCycle.join();
  // A peak of 1 means the second cycle waited instead of overlapping.
  EXPECT_EQ(most.load(), 1);
  // The first cycle reports "new"; the second sees the same list, so its bodies are empty and the
  // change is reported once.
  EXPECT_EQ(monitor.Routed(), (Lines{"System|0.99|new", "System|-0.99|", "Up|0.99|new",
                                     "System|0.99|", "System|-0.99|", "Up|0.99|"}));
}

TEST_F(MonitorTest, ACycleThatWaitsTooLongForAnotherGoesOnWithoutFailing) {
  TestMonitor monitor = MakeMonitor();
  std::atomic<bool> release{false};
  std::atomic<bool> entered{false};
  provider_.SetBefore([&] {
    // Holds the first DoJob inside the provider until release is set, so the second DoJob must
    // wait on it.
    entered.store(true);
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  std::thread slow([&] { monitor.DoJob(); });
  AwaitCondition([&] { return entered.load(); });
  EXPECT_NO_THROW(monitor.DoJob());  // waits its 1000 ms and gives up
  release.store(true);
  slow.join();
  const Lines routed = monitor.Routed();
  const auto timeout = std::find_if(routed.begin(), routed.end(), [](const std::string& line) {
    return line.find("ThreadTimeoutException  -  Monitor 'Watcher' waited 1000 millis") !=
           std::string::npos;
  });
  ASSERT_NE(timeout, routed.end());
  EXPECT_EQ(timeout->rfind("System|(INFO)|test body|An error has occurred during a "
                           "Monitor::DoJob() call. Monitor is: 'Watcher.'ThreadTimeoutException",
                           0),
            0u);
  // The timeout is reported as an INFO message to System ending with ". Continuing...", the last
  // 15 characters.
  EXPECT_EQ(timeout->substr(timeout->size() - 15), ". Continuing...");
}

}  // namespace
}  // namespace kw
