// The aggregation monitor inside a system monitor, with its population store
// in a temporary home; cycles are driven by calling DoJob on the held copy.

#include "monitoring/AggregationMonitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Double.h"
#include "host/File.h"
#include "serialization/ParserFactory.h"
#include "tests/monitoring/MonitorTesting.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;
using Lines = std::vector<std::string>;

InputStream FileInput(const String& path) {
  InputStream stream;
  stream.SetDataSource(File(path));
  return stream;
}

OutputStream FileOutput(const String& path) {
  OutputStream stream;
  stream.SetDataSource(File(path));
  return stream;
}

// Builds a report as a leaf monitor sends it: the sender is also the monitor to test, and the body
// holds items separated by " * ", as the first test's fuzzified items show.
Message Report(const std::string& from, const std::string& items,
               const std::string& strength = "0.99") {
  Message report;
  report.Set(String("From"), String(from.c_str()));
  report.Set(String("To"), String("Aggregation"));
  report.Set(String("ResidualStrength"), String(strength.c_str()));
  report.Set(String("MonitorsToTest"), String(from.c_str()));
  report.Set(String("Body"), String(items.c_str()));
  return report;
}

// The message without the attribute named key.
Message Without(const Message& message, const char* key) {
  // A Message converts to its AttributeList, so copying every other attribute yields the same
  // report minus one key.
  const AttributeList& all = message;
  AttributeList kept;
  for (int i = 0; i < all.Count(); ++i) {
    if (all.Get(i).GetName() != key) kept.Add(all.Get(i));
  }
  return Message(kept);
}

List<NewString> Items(std::initializer_list<const char*> texts) {
  List<NewString> items;
  for (const char* text : texts) items.Append(NewString(text));
  return items;
}

// Writes a list with the default parser, the same form the monitoring log rows use for the monitor
// values.
std::string ValuesText(const AttributeList& values) {
  return StdText(ParserFactory::ParserOrDefault(nullptr).WriteAttributeList(values));
}

class AggregationMonitorTest : public ::testing::Test {
 protected:
  AggregationMonitorTest() {
    // Input and output point at the same population file in the temporary home, so a population
    // saved on Stop is written where loading reads it.
    const InputStream input = FileInput(home_.PathOf("population.kwl"));
    const OutputStream output = FileOutput(home_.PathOf("population.kwl"));
    // The locals end with the constructor; the system monitor keeps its own copies, so tests reach
    // them only through Judge() and Community(). The judge names Community as its upstream
    // monitor.
    AggregationMonitor judge(NewString("Aggregation"), NewString("Community"), &input, &output);
    TestMonitor community("Community", "", "Items", "System");
    community.SetPeriod(3600);
    system_.Add(&judge);
    system_.Add(&community);
  }

  AggregationMonitor& Judge() { return system_.Held<AggregationMonitor>("Aggregation"); }
  TestMonitor& Community() { return system_.Held<TestMonitor>("Community"); }
  Lines Rows() const { return LogTexts(home_.Read("KestrelwardMonitoring.kwl")); }
  // The monitoring-log rows written by the aggregation monitor.
  Lines JudgeRows() const {
    Lines rows;
    for (const std::string& row : Rows()) {
      // rfind with position 0 is a starts-with test.
      if (row.rfind("Aggregation|", 0) == 0) rows.push_back(row);
    }
    return rows;
  }

  TemporaryDirectory home_{true};
  TestSystemMonitor system_;
};

TEST_F(AggregationMonitorTest, ReportsAddUpAndACycleLogsTheRating) {
  AggregationMonitor& judge = Judge();
  Message first = Report("Windows Folder", "/w/a.txt * /w/b.txt");
  Message second = Report("Autorun Registry", "Run\\x=1");
  system_.DeliverMessage(first);
  system_.DeliverMessage(second);

  const NeuralNetFuzzifier& fuzzifier = judge.GetFuzzifier();
  // The input vector is the sum of each report's fuzzified vector, with the sender as label and
  // the body split into items.
  const Vector expected =
      fuzzifier.Fuzzify(Items({"Windows Folder"}), Items({"/w/a.txt", "/w/b.txt"})) +
      fuzzifier.Fuzzify(Items({"Autorun Registry"}), Items({"Run\\x=1"}));
  EXPECT_EQ(judge.GetInputVector(), expected);
  AttributeList values;
  values.Add(String("Autorun Registry"), String("Run\\x=1"));
  values.Add(String("Windows Folder"), String("/w/a.txt * /w/b.txt"));
  EXPECT_EQ(judge.GetMonitorValues(), values);

  judge.DoJob();
  // A cycle activates the population once and yields a single output, which is the residual.
  ASSERT_EQ(judge.GetOutputVector().Count(), 1u);
  const double residual = judge.GetLastResidual();
  EXPECT_EQ(residual, judge.GetOutputVector().At(0));
  EXPECT_GT(residual, 0.0);
  // The row carries the rating, the values it rated and the input vector
  // followed by the output vector.
  Vector joined(0.0, 34);
  // The row puts the 33 inputs first and the residual at index 33; the input length of 33 also
  // shows in the all-zero vectors below.
  for (unsigned i = 0; i < 33; ++i) joined.Values()[i] = expected.At(i);
  joined.Values()[33] = residual;
  const Lines rows = JudgeRows();
  ASSERT_EQ(rows.size(), 1u);
  // Worked layout, separated by "|": the monitor name, an empty field, the residual text, the
  // values list, an empty field, then the joined vector.
  EXPECT_EQ(rows[0], "Aggregation||" + StdText(Vector(residual).ToString()) + "|" +
                         ValuesText(values) + "||" + StdText(joined.ToString()));
  // After logging, the cycle halves the inputs, so a report's weight fades over quiet cycles.
  EXPECT_EQ(judge.GetInputVector(), expected * 0.5);
  // Ratings stay with the system monitor unless asked for.
  EXPECT_TRUE(Community().Handled().empty());
}

TEST_F(AggregationMonitorTest, NotifyUpstreamSendsTheRatingToTheUpstreamMonitorToo) {
  Judge().SetNotifyUpstream(true);
  Message report = Report("Windows Folder", "/w/a.txt");
  system_.DeliverMessage(report);
  Judge().DoJob();
  const Lines handled = Community().Handled();
  ASSERT_EQ(handled.size(), 1u);
  // Only the prefix is checked: the upstream monitor's name, then the rating as vector text.
  EXPECT_EQ(handled[0].rfind("Community|" + StdText(Vector(Judge().GetLastResidual()).ToString()) + "|", 0), 0u)
      << handled[0];
}

TEST_F(AggregationMonitorTest, AnEmptyBodyChangesNothing) {
  Message report = Report("Windows Folder", "");
  system_.DeliverMessage(report);
  // An empty body adds no items, so the input stays the 33 zeros it starts with and no value is
  // recorded.
  EXPECT_EQ(Judge().GetInputVector(), Vector(0.0, 33));
  EXPECT_EQ(Judge().GetMonitorValues().Count(), 0);
}

TEST_F(AggregationMonitorTest, AnAllZeroVectorRatesZeroWithoutActivating) {
  Judge().DoJob();
  EXPECT_EQ(Judge().GetOutputVector().Count(), 0u);  // the population was not asked
  EXPECT_EQ(Judge().GetLastResidual(), 0.0);
  const Lines rows = JudgeRows();
  ASSERT_EQ(rows.size(), 1u);
  // With all inputs zero, the rating is 0 and the row is still written.
  EXPECT_EQ(rows[0].rfind("Aggregation||0|", 0), 0u) << rows[0];
}

TEST_F(AggregationMonitorTest, QuietCyclesHalveTheInputsAndForgetFadedValues) {
  AggregationMonitor& judge = Judge();
  Message report = Report("Windows Folder", "/w/a.txt");
  system_.DeliverMessage(report);
  // The offset is the monitor's position in the input vector, where its report's weight is read.
  const int offset = judge.GetFuzzifier().DetermineMonitorIndex(NewString("Windows Folder"));
  Vector before = judge.GetInputVector();
  bool forgotten = false;
  for (int cycle = 0; cycle < 8; ++cycle) {
    judge.DoJob();
    const Vector after = judge.GetInputVector();
    EXPECT_EQ(after, before * 0.5) << cycle;
    // A value counts as faded once its entry is no longer above 0.125. An entry starting at 1.0
    // would reach 0.125 on the third cycle and its value would be dropped then. A NaN entry also
    // counts as faded.
    const bool faded = !(after.At(static_cast<unsigned>(offset)) > 0.125);
    const String value = judge.GetMonitorValues().Find(String("Windows Folder")).GetValue();
    // Values are kept exactly while their entry is still above the threshold.
    EXPECT_EQ(value.NotEmpty(), !faded) << cycle;
    forgotten = forgotten || faded;
    before = after;
  }
  // Eight halvings must be enough for the reported entry to fade.
  EXPECT_TRUE(forgotten);
}

TEST_F(AggregationMonitorTest, ARetestReturnsTheNewRatingInPlace) {
  struct Case {
    const char* labels;
    bool rated;
  };
  // The first case names a monitor to re-test; the second names none.
  for (const Case& c : {Case{"Windows Folder", true}, Case{"", false}}) {
    Message retest = Report("Community", "/w/a.txt", "(RETEST)");
    retest.Set(String("MonitorsToTest"), String(c.labels));
    // DeliverMessage writes into the message it is given, which is how a re-test returns its
    // answer.
    system_.DeliverMessage(retest);
    // The old strength is kept under OriginalStrength, and ResidualStrength is overwritten with
    // the new rating as Double::ToString text.
    EXPECT_EQ(StdText(retest.Get(String("OriginalStrength"))), "(RETEST)") << c.labels;
    const std::string strength = StdText(retest.Get(String("ResidualStrength")));
    EXPECT_EQ(strength, StdText(Double::ToString(Judge().GetLastResidual()))) << c.labels;
    if (c.rated) {
      EXPECT_GT(Judge().GetLastResidual(), 0.0);
    } else {
      // With no monitor to re-test, the rating is 0.
      EXPECT_EQ(strength, "0");
    }
  }
  // A re-test is not a report: nothing accumulates.
  EXPECT_EQ(Judge().GetInputVector(), Vector(0.0, 33));
  EXPECT_EQ(Judge().GetMonitorValues().Count(), 0);
}

TEST_F(AggregationMonitorTest, IncompleteOrUnknownReportsFailAndChangeNothing) {
  Message known = Report("Windows Folder", "/w/a.txt");
  system_.DeliverMessage(known);
  const Vector input = Judge().GetInputVector();
  const AttributeList values = Judge().GetMonitorValues();
  struct Case {
    const char* removed;  // a key taken out of the report, or null
    const char* from;
    std::string expected;
  };
  // A missing ResidualStrength, MonitorsToTest or Body each fails with its own text; an unknown
  // sender fails in HandleMessage itself.
  const Case cases[] = {
      {"ResidualStrength", "Windows Folder", "Residual activation not found in message."},
      {"MonitorsToTest", "Windows Folder", "Event label or value not found in message."},
      {"Body", "Windows Folder", "Event label or value not found in message."},
      {nullptr, "Printer Queue",
       "Error ocurred during a call to AggregationMonitor::HandleMessage()."},
  };
  for (const Case& c : cases) {
    Message report = Report(c.from, "x");
    // Without rebuilds the report with one key left out.
    if (c.removed != nullptr) report = Without(report, c.removed);
    try {
      // Called directly on the held judge; returning without a throw counts as a failure of the
      // case.
      Judge().HandleMessage(report);
      ADD_FAILURE() << c.expected;
    } catch (const Exception& e) {
      // The stack trace joins the exception and its causes with commas, so the expected text may
      // sit at any level.
      EXPECT_NE(StdText(e.StackTrace(String(","))).find(c.expected), std::string::npos)
          << StdText(e.StackTrace(String(",")));
    }
    // A failed report must leave both the input vector and the values as they were.
    EXPECT_EQ(Judge().GetInputVector(), input);
    EXPECT_EQ(Judge().GetMonitorValues(), values);
  }
}

TEST_F(AggregationMonitorTest, TheFirstCycleComesAfter24SecondsThenTheMonitorSchedule) {
  AggregationMonitor judge;
  // A default judge's first scheduled run is 24 seconds away; later runs fall between 3 and 21
  // seconds, checked over twenty draws.
  judge.ScheduleNextRun();
  // The lifetime is read through the Job base.
  EXPECT_EQ(static_cast<const Job&>(judge).GetLifetime(), 24);
  for (int i = 0; i < 20; ++i) {
    judge.ScheduleNextRun();
    EXPECT_GE(static_cast<const Job&>(judge).GetLifetime(), 3);
    EXPECT_LE(static_cast<const Job&>(judge).GetLifetime(), 21);
  }
}

TEST_F(AggregationMonitorTest, WithoutAPopulationACycleFailsInItsLoadingStage) {
  AggregationMonitor judge;
  try {
    judge.DoJob();
    FAIL();
  } catch (const Exception& e) {
    // The outer loading failure comes first, then the cause raised by GetPopulation, separated by
    // the comma passed to StackTrace.
    EXPECT_EQ(StdText(e.StackTrace(String(","))),
              "Exception  -  Exception ocurred during loading in AggregationMonitor::DoJob(). ,"
              "NotInitializedException  -  Population member has not been set in a call to "
              "AggregationMonitor::GetPopulation()");
  }
}

// The agent's status shows the judge's cycles and ratings from this record.
TEST_F(AggregationMonitorTest, EachCycleCountsInTheCycleRecord) {
  EXPECT_EQ(Judge().GetCycleRecord().cycles, 0u);
  Message report = Report("Windows Folder", "/w/a.txt");
  system_.DeliverMessage(report);
  // Two cycles are run, so cycles counts each DoJob call.
  Judge().DoJob();
  Judge().DoJob();
  const MonitorCycleRecord record = Judge().GetCycleRecord();
  EXPECT_EQ(record.cycles, 2u);
  EXPECT_GT(record.lastCycleEnd, 0);
  EXPECT_EQ(record.state, MonitorCycleRecord::BASELINED);  // it keeps no baseline

  AggregationMonitor withoutPopulation;
  // A failing cycle still counts, marks the record FAILED and keeps only the outer message,
  // without its cause.
  EXPECT_THROW(withoutPopulation.DoJob(), Exception);
  const MonitorCycleRecord failed = withoutPopulation.GetCycleRecord();
  EXPECT_EQ(failed.cycles, 1u);
  EXPECT_EQ(failed.state, MonitorCycleRecord::FAILED);
  EXPECT_EQ(StdText(failed.failure),
            "Exception ocurred during loading in AggregationMonitor::DoJob(). ");
}

TEST_F(AggregationMonitorTest, StopEndsTheMonitorsOwnJobAndSavesThePopulation) {
  AggregationMonitor& judge = Judge();
  try {
    judge.DoJob();  // loads (a fresh population: there is no store yet)
    judge.Start();
    ASSERT_TRUE(judge.IsRunning());
    // Stop must end the job and write the population to the store file.
    judge.Stop();
  } catch (const Exception& e) {
    FAIL() << StdText(e.StackTrace(String(",")));
  }
  EXPECT_FALSE(judge.IsRunning());
  // A non-empty file shows that the save happened.
  EXPECT_FALSE(home_.Read("population.kwl").empty());
}

TEST_F(AggregationMonitorTest, ReportsAndRetestsDuringCyclesKeepTheStateWhole) {
  AggregationMonitor& judge = Judge();
  const char* labels[] = {"Windows Folder", "Running Processes", "Listening Ports"};
  std::vector<std::thread> leaves;
  for (const char* label : labels) {
    // Each thread captures this and its label by value; all threads are joined before the values
    // are read.
    leaves.emplace_back([this, label] {
      for (int i = 0; i < 20; ++i) {
        Message report = Report(label, "item-" + std::to_string(i));
        system_.DeliverMessage(report);
        Message retest = Report("Community", "item", "(RETEST)");
        retest.Set(String("MonitorsToTest"), String(label));
        system_.DeliverMessage(retest);
      }
    });
  }
  // Cycles run on this thread meanwhile, halving inputs and forgetting values while reports and
  // re-tests arrive.
  for (int cycle = 0; cycle < 4; ++cycle) judge.DoJob();
  for (std::thread& leaf : leaves) leaf.join();
  const AttributeList values = judge.GetMonitorValues();
  // Each of the three labels keeps exactly one entry, and any value left is whole: either empty
  // after fading or one of the item texts.
  EXPECT_EQ(values.Count(), 3);
  for (int i = 0; i < values.Count(); ++i) {
    const std::string value = StdText(values.Get(i).GetValue());
    EXPECT_TRUE(value.empty() || value.rfind("item-", 0) == 0) << value;
  }
}

}  // namespace
}  // namespace kw
