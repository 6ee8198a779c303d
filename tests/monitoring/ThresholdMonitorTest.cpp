/*
 * Feeds a ThresholdMonitor from a StubProvider and checks the item each MakeItemList call returns.
 * Each call takes the provider's first reading and puts it in the recent and reference windows by
 * turns. Until the windows can be compared, the item is the recent window's mean. After that the
 * item adds whether the readings are currently stable or changing, and a level label. Non-finite
 * readings, an empty answer, copying and fuzzy trend names are also covered.
 */
#include "monitoring/ThresholdMonitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "tests/monitoring/MonitorTesting.h"

namespace kw {
namespace {

using namespace kw::test;
using Lines = std::vector<std::string>;

// Builds the monitor over a three-part fuzzy set on 0 to 100, with factoryItem naming the provider
// it reads.
class TestThresholdMonitor : public ThresholdMonitor {
 public:
  explicit TestThresholdMonitor(const std::string& factoryItem)
      : ThresholdMonitor(NewString("Memory Utilization"), NewString(factoryItem.c_str()),
                         NewString("Memory Utilization"), NewString("Aggregation"),
                         ParametersText("", ""), FuzzySet(0.0, 100.0, 3), FuzzyValue()) {}
  using ThresholdMonitor::GetFuzzyValue;
  using ThresholdMonitor::GetTrend;
  using ThresholdMonitor::MakeItemList;
};

class ThresholdMonitorTest : public ::testing::Test {
 protected:
  // A unique name keeps each test's provider registration apart from the others.
  ThresholdMonitorTest() : provider_(StubProvider::Register(UniqueName("Readings"))) {}

  // The item of one cycle with reading as the provider's answer.
  std::string Cycle(TestThresholdMonitor& monitor, const std::vector<std::string>& readings) {
    provider_.SetItems(readings);
    // Every cycle must give exactly one item, however many readings the provider offers.
    const List<NewString> items = monitor.MakeItemList();
    EXPECT_EQ(items.Count(), 1u);
    return StdText(String(*items.begin()));
  }
  TestThresholdMonitor MakeMonitor() { return TestThresholdMonitor(StdText(provider_.GetName())); }

  StubProvider provider_;
};

// Ten readings about 61, then readings about 57 with the same spread: the
// recent mean falls to 57, the spreads agree, and the recent readings lie
// below the reference ones.
TEST_F(ThresholdMonitorTest, ASteadyFallGivesTheStableHigherThanNormalItem) {
  TestThresholdMonitor monitor = MakeMonitor();
  const Lines expected = {"59", "59", "59", "59", "59", "59", "59", "59", "59", "59",
                          "58.333333333333336", "58:currently stable:higher than normal", "57.4",
                          "57:currently stable:higher than normal"};
  Lines items;
  for (int i = 0; i < static_cast<int>(expected.size()); ++i) {
    // Even i go to the recent window (59, later 55), odd i to the reference window (63, later 59).
    // Example: the eleventh item, 58.333333333333336, is (5 × 59 + 55) / 6, the mean of the six
    // recent readings so far.
    const int reading = (i < 10 ? 61 : 57) + (i % 2 == 1 ? 2 : -2);
    items.push_back(Cycle(monitor, {std::to_string(reading)}));
  }
  EXPECT_EQ(items, expected);
}

TEST_F(ThresholdMonitorTest, ReadingsAlternateBetweenTheWindowsUntilTheTestsCanBeMade) {
  TestThresholdMonitor monitor = MakeMonitor();
  // Recent, reference, then recent again: 42 is (40 + 44) / 2, and the reference's 50 never enters
  // the item.
  EXPECT_EQ(Cycle(monitor, {"40", "99"}), "40");  // only the first item counts
  EXPECT_EQ(monitor.GetRecentWindow().Size(), 1u);
  EXPECT_EQ(monitor.GetReferenceWindow().Size(), 0u);
  EXPECT_EQ(Cycle(monitor, {"50"}), "40");
  EXPECT_EQ(Cycle(monitor, {"44"}), "42");
  EXPECT_EQ(monitor.GetRecentWindow().Values(), (List<double>{40, 44}));
  EXPECT_EQ(monitor.GetReferenceWindow().Values(), (List<double>{50}));
}

TEST_F(ThresholdMonitorTest, WindowsOfVeryDifferentSpreadAreChanging) {
  TestThresholdMonitor monitor = MakeMonitor();
  std::string item;
  for (int i = 0; i < 40; ++i) {
    // The reference window gets the odd readings, narrow; the recent one wide.
    const double reading = i % 2 == 1 ? 50 + (i % 4 == 1 ? 2 : -2) : 50 + (i % 4 == 0 ? 8 : -8);
    item = Cycle(monitor, {std::to_string(reading)});
    // The loop stops at the first item that carries the comparison, which must then say changing.
    if (item.find(":currently") != std::string::npos) break;
  }
  EXPECT_NE(item.find(":currently changing"), std::string::npos) << item;
}

TEST_F(ThresholdMonitorTest, ReadingsThatAreNoFiniteNumbersLeaveTheWindowsAlone) {
  TestThresholdMonitor monitor = MakeMonitor();
  Cycle(monitor, {"10"});
  // A non-finite reading throws InvalidArgumentException quoting it and leaves both windows as
  // they were.
  for (const char* reading : {"nan", "inf", "-inf"}) {
    SCOPED_TRACE(reading);
    provider_.SetItems({reading});
    try {
      monitor.MakeItemList();
      ADD_FAILURE() << "no failure";
    } catch (const InvalidArgumentException& failure) {
      EXPECT_NE(StdText(failure.GetMessage()).find(std::string("'") + reading + "'"),
                std::string::npos);
    }
    EXPECT_EQ(monitor.GetRecentWindow().Values(), (List<double>{10}));
    EXPECT_EQ(monitor.GetReferenceWindow().Size(), 0u);
  }
  provider_.SetItems({});
  try {
    monitor.MakeItemList();
    FAIL() << "no failure";
  } catch (const NotInitializedException& failure) {
    EXPECT_EQ(StdText(failure.GetMessage()),
              "Could not obtain new values in ThresholdMonitor::MakeItemList()");
  }
}

TEST_F(ThresholdMonitorTest, CopiesKeepTheWindowsAndTheFuzzySetNamesTheTrend) {
  TestThresholdMonitor monitor = MakeMonitor();
  Cycle(monitor, {"10"});
  Cycle(monitor, {"20"});
  TestThresholdMonitor copy(monitor);
  EXPECT_EQ(copy.GetRecentWindow().Values(), monitor.GetRecentWindow().Values());
  EXPECT_EQ(copy.GetReferenceWindow().Values(), monitor.GetReferenceWindow().Values());
  EXPECT_EQ(copy.GetReferenceWindow().GetCapacity(), ThresholdMonitor::kReferenceWindow);
  EXPECT_EQ(copy.GetRecentWindow().GetCapacity(), ThresholdMonitor::kRecentWindow);

  // The parts are named C0, C1 and so on. 1000 falls in none, so GetTrend throws on the empty
  // value, and the monitor's own fuzzy value stays empty.
  EXPECT_EQ(StdText(String(monitor.GetTrend(10.0).GetName())), "C0");
  EXPECT_EQ(StdText(String(monitor.GetTrend(120.0).GetName())), "C1");
  try {
    monitor.GetTrend(1000.0);
    FAIL() << "no failure";
  } catch (const IncompatibleTypeException& failure) {
    EXPECT_EQ(StdText(failure.GetMessage()),
              "Fuzzy value is empty during a call to ThresholdMonitor::GetTrend().");
  }
  EXPECT_TRUE(monitor.GetFuzzyValue().IsEmpty());
  EXPECT_THROW(monitor.Serialize(), NotImplementedException);
}

}  // namespace
}  // namespace kw
