/*
 * Turns each cycle's numeric reading into the monitor's single item. The reading is parsed and
 * checked, then placed in the reference or recent window. The two windows are compared for spread
 * and for level, and the recent mean is joined with whichever trend words could be judged. Once
 * the range can be judged, the two oldest recent readings move into the reference window, so over
 * many cycles readings flow from recent to reference. Every constructor and the assignment
 * re-apply the window capacities through SizeWindows.
 */
#include "monitoring/ThresholdMonitor.h"

#include <cmath>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "learning/FDistribution.h"
#include "learning/TDistribution.h"

namespace kw {

namespace {

// Both trend functions return this text when their distributions throw. MakeItemList compares
// against it to drop that trend from the item.
const char kInsufficientData[] = ":insufficient data";

}  // namespace

ThresholdMonitor::ThresholdMonitor() { SizeWindows(); }

ThresholdMonitor::ThresholdMonitor(const NewString& name, const NewString& factoryItem,
                                   const NewString& method, const NewString& upstreamMonitor,
                                   const NewString& parameters, const FuzzySet& fuzzySet,
                                   const FuzzyValue& fuzzyValue)
    : Monitor(name, factoryItem, method, upstreamMonitor, parameters),
      fuzzySet_(fuzzySet),
      fuzzyValue_(fuzzyValue) {
  SizeWindows();
}

ThresholdMonitor::ThresholdMonitor(const ThresholdMonitor& other)
    : Monitor(other),
      reference_(other.reference_),
      recent_(other.recent_),
      fuzzySet_(other.fuzzySet_),
      fuzzyValue_(other.fuzzyValue_) {
  // The capacities are set again after the windows are copied, so a copy keeps the same window
  // limits as any new monitor.
  SizeWindows();
}

ThresholdMonitor& ThresholdMonitor::operator=(const ThresholdMonitor& other) {
  if (this != &other) {
    Monitor::operator=(other);
    reference_ = other.reference_;
    recent_ = other.recent_;
    fuzzySet_ = other.fuzzySet_;
    fuzzyValue_ = other.fuzzyValue_;
    SizeWindows();
  }
  return *this;
}

ThresholdMonitor::~ThresholdMonitor() { StopCycles(); }

void ThresholdMonitor::SizeWindows() {
  reference_.SetCapacity(kReferenceWindow);
  recent_.SetCapacity(kRecentWindow);
}

List<NewString> ThresholdMonitor::MakeItemList() {
  const List<NewString> items = Monitor::MakeItemList();
  if (items.IsEmpty()) {
    throw NotInitializedException(
        String("Could not obtain new values in ThresholdMonitor::MakeItemList()"));
  }
  const NewString& item = *items.begin();
  // Only the first item from the provider is read, and any others are ignored. The check below
  // throws before Record, so a bad reading never enters a window.
  const double reading = static_cast<double>(Double::Parse(String(item)));
  if (!std::isfinite(reading)) {
    TextBuilder text;
    text.Add("Monitor '")
        .Add(Serializable::GetName())
        .Add("' has read the value '")
        .Add(item.Data(), item.Count())
        .Add("', which is not a finite number, in ThresholdMonitor::MakeItemList().");
    throw InvalidArgumentException(text.ToString());
  }
  Record(reading);

  // The trends are judged after this cycle's reading is recorded, so they include it.
  String stability = StabilityTrend();
  if (stability == kInsufficientData) stability = String();
  String range = RangeTrend();
  if (range == kInsufficientData) {
    range = String();
  } else {
    // Shifting happens only once the level comparison succeeds. Until then the windows grow only
    // through Record's alternation.
    MoveOldestRecentReadings();
  }
  TextBuilder text;
  // The mean is taken after any shift, so it covers the recent window without its two oldest
  // readings. An unjudged trend adds nothing, which gives items like "57" or "57:currently
  // stable".
  text.Add(Double::ToString(recent_.Mean())).Add(stability).Add(range);
  return List<NewString>(NewString(text.ToString()));
}

void ThresholdMonitor::Record(double reading) {
  // While both fill up, readings alternate: recent, reference, recent, ...
  if (reference_.Size() < recent_.Size()) {
    reference_.Add(reading);
  } else {
    recent_.Add(reading);
  }
}

void ThresholdMonitor::MoveOldestRecentReadings() {
  // With two or fewer recent readings nothing moves, so recent keeps enough to be tested. For
  // example, recent 5 and reference 4 become recent 3 and reference 6.
  if (recent_.Size() <= 2) return;
  for (int moved = 0; moved < 2; ++moved) {
    const double oldest = recent_[0];
    recent_.RemoveAt(0);
    reference_.Add(oldest);
  }
}

// Stable when the ratio of the two windows' variances lies in the middle
// 95% of its F distribution. The two one-sided comparisons of the F
// distributions are each true unless the ratio lies in their tail (below
// 2.5% for "<", above 97.5% for ">"), so the spreads agree when both hold.
String ThresholdMonitor::StabilityTrend() const {
  try {
    const FDistribution reference(reference_, recent_);
    const FDistribution recent(recent_, reference_);
    const bool stable = reference < recent && reference > recent;
    return String(stable ? ":currently stable" : ":currently changing");
  } catch (const Exception&) {
    return String(kInsufficientData);
  }
}

String ThresholdMonitor::RangeTrend() const {
  try {
    const TDistribution reference(reference_);
    const TDistribution recent(recent_);
    if (reference == recent) return String(":within normal ranges");
    if (reference > recent) return String(":higher than normal");
    return String(":lower than normal");
  } catch (const Exception&) {
    return String(kInsufficientData);
  }
}

FuzzyCategory ThresholdMonitor::GetTrend(Double x) const {
  // Only the first active category is returned, in the order ActiveCategories gives.
  const List<FuzzyCategory> categories = fuzzySet_.ActiveCategories(fuzzySet_.Memberships(x));
  if (categories.IsEmpty()) {
    throw IncompatibleTypeException(
        String("Fuzzy value is empty during a call to ThresholdMonitor::GetTrend()."));
  }
  return *categories.begin();
}

}  // namespace kw
