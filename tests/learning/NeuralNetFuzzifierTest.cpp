/*
 * Tests a fuzzifier that turns monitor readings, given as texts, into network inputs. Each
 * labelled monitor owns a fuzzy set and a block of consecutive inputs, one per category.
 * FuzzifyMonitor averages the memberships of a monitor's texts, Fuzzify places them at the
 * monitor's offset in the input vector, and MonitorsAbove maps activations back to labels through
 * each monitor's first input.
 */
#include "learning/NeuralNetFuzzifier.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(NeuralNetFuzzifierTest, DefaultMonitorsFillThirtyThreeInputs) {
  NeuralNetFuzzifier fuzzifier;
  EXPECT_EQ(33, fuzzifier.TotalInputs());
  const char* labels[] = {"Windows Folder",     "Running Processes",  "Logged-On Users",
                          "System Users",       "Autorun Registry",   "Memory Utilization",
                          "Listening Ports",    "TCP Connections",    "Network Transmission Rate"};
  // The blocks hold 5, 3, 3, 3, 5, 3, 3, 5 and 3 inputs, so each offset adds the sizes of the
  // blocks before it, and the last block ends at 33.
  const int offsets[] = {0, 5, 8, 11, 14, 19, 22, 25, 30};
  const double highs[] = {10240, 5120, 5120, 5120, 10240, 10240, 1536, 10240, 65536};
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(labels[i]);
    EXPECT_EQ(offsets[i], fuzzifier.DetermineMonitorIndex(NewString(labels[i])));
    EXPECT_EQ(Interval(0.0, highs[i]), fuzzifier.GetSets().Data()[i].GetInterval());
  }
}

TEST(NeuralNetFuzzifierTest, LabelsAreUnique) {
  NeuralNetFuzzifier fuzzifier;
  // A label that is already present is refused with its name in the message.
  EXPECT_EQ("InvalidArgumentException  -  Label for monitor 'Windows Folder' has already been "
            "initialized.",
            FailureOf([&] { fuzzifier.AddMonitor(NewString("Windows Folder"), FuzzySet(0.0, 1.0, 2)); }));
  fuzzifier.AddMonitor(NewString("Extra"), FuzzySet(0.0, 1.0, 2));
  // A new monitor goes after the existing blocks at offset 33, and its two categories raise the
  // total to 35.
  EXPECT_EQ(33, fuzzifier.DetermineMonitorIndex(NewString("Extra")));
  EXPECT_EQ(35, fuzzifier.TotalInputs());
}

TEST(NeuralNetFuzzifierTest, UnknownLabelsAreNotFound) {
  NeuralNetFuzzifier fuzzifier;
  try {
    fuzzifier.DetermineMonitorIndex(NewString("Nope"));
    FAIL() << "no failure";
  } catch (const Exception& failure) {
    // The stack trace joins the outer failure and its cause with the given separator.
    EXPECT_EQ("ItemNotFoundException  -  Error during a call to "
              "NeuralNetFuzzifier::DetermineMonitorIndex().,ItemNotFoundException  -  None of the "
              "items requested could be found.",
              StdText(failure.StackTrace(",")));
  }
}

TEST(NeuralNetFuzzifierTest, MonitorValuesAreAveragedMemberships) {
  NeuralNetFuzzifier fuzzifier;
  FuzzySet ports(0.0, 1536.0, 3);
  FuzzyValue single = fuzzifier.FuzzifyMonitor(NewString("Listening Ports"), List<NewString>{"A"});
  // The set 0..1536 with three categories matches the Listening Ports monitor. The text "A" sums
  // to 65.
  EXPECT_TRUE(single == ports.Memberships(65.0));
  FuzzyValue two =
      fuzzifier.FuzzifyMonitor(NewString("Listening Ports"), List<NewString>{"A", "\x64"});
  // Two texts summing to 65 and 100 give the mean of their memberships.
  EXPECT_TRUE(two == (ports.Memberships(65.0) + ports.Memberships(100.0)) / 2.0);
  FuzzyValue none = fuzzifier.FuzzifyMonitor(NewString("Listening Ports"), List<NewString>());
  ASSERT_EQ(3u, none.Count());
  // With no texts, three memberships still come back, and the first is NaN.
  EXPECT_TRUE(std::isnan(none.At(0)));
}

TEST(NeuralNetFuzzifierTest, FuzzifyFillsOnlyTheNamedMonitors) {
  NeuralNetFuzzifier fuzzifier;
  List<NewString> values{"bash", "sshd"};
  Vector input = fuzzifier.Fuzzify(List<NewString>{"Running Processes"}, values);
  ASSERT_EQ(33u, input.Count());
  FuzzyValue expected = fuzzifier.FuzzifyMonitor(NewString("Running Processes"), values);
  for (unsigned i = 0; i < 33; ++i) {
    SCOPED_TRACE(i);
    // Only inputs 5 to 7, the Running Processes block, carry values; every other input stays 0.
    EXPECT_EQ(i >= 5 && i < 8 ? expected.At(i - 5) : 0.0, input.At(i));
  }
  // Makes sure the block is not all zero, so the check above is not passed trivially.
  EXPECT_NE(0.0, input.At(5) + input.At(6) + input.At(7));
  EXPECT_EQ("ItemNotFoundException  -  Error during a call to "
            "NeuralNetFuzzifier::DetermineMonitorIndex().",
            FailureOf([&] { fuzzifier.Fuzzify(List<NewString>{"Nope"}, values); }));
}

TEST(NeuralNetFuzzifierTest, MonitorsAboveLookAtEachMonitorsFirstInput) {
  NeuralNetFuzzifier fuzzifier;
  Vector activations(0.0, 33);
  activations.Values()[5] = 0.9;
  List<NewString> above = fuzzifier.MonitorsAbove(activations, 0.5);
  ASSERT_EQ(1u, above.Count());
  EXPECT_EQ("Running Processes", StdText(String(above.Data()[0])));
  activations.Values()[5] = 0.0;
  activations.Values()[6] = 0.9;
  // Input 6 is the second input of Running Processes and is not read, so nothing is reported.
  EXPECT_EQ(0u, fuzzifier.MonitorsAbove(activations, 0.5).Count());
  activations.Values()[0] = 0.5;  // not above
  activations.Values()[30] = 0.51;
  // Input 0 at exactly 0.5 is not strictly above the threshold, but 0.51 at Network Transmission
  // Rate's first input is.
  above = fuzzifier.MonitorsAbove(activations, 0.5);
  ASSERT_EQ(1u, above.Count());
  EXPECT_EQ("Network Transmission Rate", StdText(String(above.Data()[0])));
}

}  // namespace
}  // namespace kw
