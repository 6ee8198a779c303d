#pragma once

// A monitor of one numeric reading (for example "Memory Utilization"). Each
// cycle's reading goes into one of two sliding windows, a reference window
// (the older readings, at most 92) and a recent window (at most 46), and the
// monitor's single item is the recent mean followed by two trend words:
//
//   "57:currently stable:higher than normal"
//
// stability: whether the spreads of the two windows agree (an F test, two-
// sided at 2.5% per tail); range: whether the recent mean is within the
// reference's range, above or below it (a t test, a z test beyond 30
// readings). A trend that cannot be judged yet (too few readings) is left
// out. Because the item changes whenever a trend changes, the comparison
// cycle of Monitor reports trend changes as added and removed items.
//
// The windows are used by the monitor's cycles, which run one at a time.

#include "learning/FuzzyCategory.h"
#include "learning/FuzzySet.h"
#include "learning/FuzzyValue.h"
#include "learning/StatisticsCalculator.h"
#include "monitoring/Monitor.h"

namespace kw {

class ThresholdMonitor : public Monitor {
 public:
  static constexpr int kReferenceWindow = 92;
  static constexpr int kRecentWindow = 46;

  ThresholdMonitor();
  ThresholdMonitor(const NewString& name, const NewString& factoryItem, const NewString& method,
                   const NewString& upstreamMonitor, const NewString& parameters,
                   const FuzzySet& fuzzySet, const FuzzyValue& fuzzyValue);
  ThresholdMonitor(const ThresholdMonitor& other);
  ThresholdMonitor& operator=(const ThresholdMonitor& other);
  // StopCycles: the cycle uses the windows.
  ~ThresholdMonitor() override;
  ThresholdMonitor* Clone() const override { return new ThresholdMonitor(*this); }

  const StatisticsCalculator<double>& GetReferenceWindow() const { return reference_; }
  const StatisticsCalculator<double>& GetRecentWindow() const { return recent_; }

 protected:
  // The one item of this cycle (see the header comment). The provider's
  // first item is the reading; no item fails with NotInitializedException
  // "Could not obtain new values in ThresholdMonitor::MakeItemList()", a
  // reading that is not a finite number with InvalidArgumentException naming
  // the item (the windows unchanged).
  List<NewString> MakeItemList() override;
  // The first category of the fuzzy set in which x has a membership; none:
  // IncompatibleTypeException "Fuzzy value is empty during a call to
  // ThresholdMonitor::GetTrend()."
  FuzzyCategory GetTrend(Double x) const;
  FuzzyValue GetFuzzyValue() const { return fuzzyValue_; }

  // ":currently stable" or ":currently changing"; ":insufficient data" when
  // the test cannot be made.
  String StabilityTrend() const;
  // ":within normal ranges", ":higher than normal" or ":lower than normal";
  // ":insufficient data" when the test cannot be made.
  String RangeTrend() const;

 private:
  void SizeWindows();
  void Record(double reading);
  void MoveOldestRecentReadings();

  StatisticsCalculator<double> reference_;
  StatisticsCalculator<double> recent_;
  FuzzySet fuzzySet_;
  FuzzyValue fuzzyValue_;
};

}  // namespace kw
