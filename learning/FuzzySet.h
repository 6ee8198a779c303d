#pragma once

// A row of overlapping triangular fuzzy categories over a range, turning a
// number (or a text) into its memberships in every category:
//
//   FuzzySet set(0.0, 12.0, 3);             // "C0" [-6, 12], "C1" [0, 18], "C2" [6, 24]
//   FuzzyValue value = set.Memberships(3.0);
//   List<FuzzyCategory> active = set.ActiveCategories(value);
//   Double centre = set.Defuzzify(value);

#include "foundation/NewString.h"
#include "learning/FuzzyCategory.h"
#include "learning/FuzzyValue.h"

namespace kw {

class FuzzySet : public Object {
 public:
  // No categories, the interval [0, 0].
  FuzzySet() = default;
  // MakeCategories(low, high, count).
  FuzzySet(Double low, Double high, int count);
  FuzzySet* Clone() const override { return new FuzzySet(*this); }

  // Appends category, widening the set's interval to cover it. A category
  // that does not overlap the last one fails with InvalidArgumentException
  // "Categories must overlap when calling FuzzySet::AddCategory().".
  void AddCategory(const FuzzyCategory& category);
  // count categories "C0", "C1", ... each 1.5 steps wide and half a step
  // apart, step = (high - low) / (count / 2); the interval becomes
  // [low, high]. Fails with InvalidArgumentException below 2 categories or
  // when low >= high.
  void MakeCategories(Double low, Double high, int count);

  unsigned CategoryCount() const { return categories_.Count(); }
  const List<FuzzyCategory>& GetCategories() const { return categories_; }
  const Interval& GetInterval() const { return interval_; }
  Double Width() const { return interval_.Width(); }

  // The membership of x in every category. Fails with
  // NotInitializedException "Categories are not set in fuzzy set." when there
  // are none.
  FuzzyValue Memberships(Double x) const;
  // The memberships of the number of text: the sum of its bytes (0 to 255
  // each) modulo the set's width truncated to an integer.
  FuzzyValue Memberships(const NewString& text) const;
  // The categories whose membership in value is not 0, in order.
  List<FuzzyCategory> ActiveCategories(const FuzzyValue& value) const;
  // The centres weighted by the categories' areas at their memberships. All
  // areas 0 fail with DivisionByZeroException.
  Double Defuzzify(const FuzzyValue& value) const;

  // Same categories (by centre) and the same interval.
  bool operator==(const FuzzySet& other) const;
  bool operator!=(const FuzzySet& other) const { return !(*this == other); }

  // Not supported: NotImplementedException.
  FuzzySet operator+(const FuzzySet& other) const;
  FuzzySet& operator+=(const FuzzySet& other);
  explicit operator NewString() const;

  // The number Memberships(text) uses for text.
  int TextToNumber(const NewString& text) const;

 private:
  void CheckCategories() const;
  const FuzzyCategory& Category(unsigned i) const;

  Interval interval_;
  List<FuzzyCategory> categories_;
};

}  // namespace kw
