/*
 * Holds an ordered list of fuzzy categories and the interval they span, and maps a number or a
 * text to one membership per category. MakeCategories builds evenly spaced categories through
 * AddCategory, which checks overlap and widens the interval. Memberships and ActiveCategories pair
 * entry i of a FuzzyValue with category i, and Defuzzify folds such a value back into one number.
 */
#include "learning/FuzzySet.h"

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"

namespace kw {

FuzzySet::FuzzySet(Double low, Double high, int count) { MakeCategories(low, high, count); }

void FuzzySet::AddCategory(const FuzzyCategory& category) {
  // Only the last category is checked, so overlap is a chain between neighbours rather than with
  // every earlier category; the first category is always accepted.
  if (!categories_.IsEmpty() && !category.Overlaps(categories_.Data()[categories_.Count() - 1])) {
    throw InvalidArgumentException(
        String("Categories must overlap when calling FuzzySet::AddCategory()."));
  }
  categories_.Append(category);
  const Interval& range = category.GetInterval();
  if (interval_.GetHigh() < range.GetHigh()) interval_.SetHigh(range.GetHigh());
  if (interval_.GetLow() > range.GetLow()) interval_.SetLow(range.GetLow());
}

void FuzzySet::MakeCategories(Double low, Double high, int count) {
  if (count < 2) {
    throw InvalidArgumentException(String("Fuzzy sets must contain at least two categories."));
  }
  if (low >= high) {
    throw InvalidArgumentException(String(
        "The lower boundary specified for a fuzzy set is higher than or equal to the higher "
        "boundary."));
  }
  // Steps across the range: 1 for 2 or 3 categories, 2 for 4 or 5, ... For
  // odd counts this is (count - 1) / 2; for even counts that would be one
  // less, and 0 (a division by zero) for 2.
  const int steps = count / 2;
  // Example: low 0, high 12, count 4 gives steps 2, step 6 and half 3, so category i spans [-3 +
  // 3i, 6 + 3i]: [-3, 6], [0, 9], [3, 12], [6, 15].
  const Double step = (high - low) / steps;
  const Double half = step / 2;
  for (int i = 0; i < count; ++i) {
    TextBuilder name;
    name.Add('C').AddNumber(i);
    AddCategory(FuzzyCategory(NewString(name.ToString()), low - half + i * half,
                              low + step + i * half));
  }
  // AddCategory has widened interval_ to the categories' outer edges, which stick out by half a
  // step at each end, so it is set back to the requested range.
  interval_ = Interval(low, high);
}

void FuzzySet::CheckCategories() const {
  if (categories_.IsEmpty()) {
    throw NotInitializedException(String("Categories are not set in fuzzy set."));
  }
}

const FuzzyCategory& FuzzySet::Category(unsigned i) const {
  if (i >= categories_.Count()) {
    throw IndexOutOfBoundsException(String("Position out of object list bounds."));
  }
  return categories_.Data()[i];
}

FuzzyValue FuzzySet::Memberships(Double x) const {
  CheckCategories();
  FuzzyValue value;
  value.EnsureSize(categories_.Count());
  for (const FuzzyCategory& category : categories_) value.Append(category.Membership(x));
  return value;
}

int FuzzySet::TextToNumber(const NewString& text) const {
  const double width = Width();
  // The width is capped at the int maximum so the remainder fits the int result, then truncated; a
  // width below 1, such as 0.5, gives modulus 0 and throws.
  const long long modulus = width >= 2147483647.0 ? 2147483647LL : static_cast<long long>(width);
  if (modulus <= 0) throw DivisionByZeroException();
  long long sum = 0;
  // Bytes are read as unsigned and summed in long long so long texts do not overflow; bytes 65 and
  // 66 sum to 131, which with width 100 gives 31.
  for (unsigned char byte : text) sum += byte;
  return static_cast<int>(sum % modulus);
}

FuzzyValue FuzzySet::Memberships(const NewString& text) const {
  // Checked first so that an empty set reports NotInitializedException before its width is used.
  CheckCategories();
  return Memberships(Double(TextToNumber(text)));
}

List<FuzzyCategory> FuzzySet::ActiveCategories(const FuzzyValue& value) const {
  List<FuzzyCategory> active;
  for (unsigned i = 0; i < categories_.Count(); ++i) {
    if (value.At(i) != 0.0) active.Append(categories_.Data()[i]);
  }
  return active;
}

Double FuzzySet::Defuzzify(const FuzzyValue& value) const {
  Double weighted = 0.0;
  Double areas = 0.0;
  // Runs over value's entries, so a value longer than the category list throws
  // IndexOutOfBoundsException from Category.
  for (unsigned i = 0; i < value.Count(); ++i) {
    const FuzzyCategory& category = Category(i);
    const Double area = category.Area(value.Values()[i]);
    weighted += area * category.Center();
    areas += area;
  }
  return weighted / areas;
}

bool FuzzySet::operator==(const FuzzySet& other) const {
  return interval_ == other.interval_ && categories_ == other.categories_;
}

FuzzySet FuzzySet::operator+(const FuzzySet&) const {
  throw NotImplementedException(String("FuzzySet::operator+() is not implemented."));
}

FuzzySet& FuzzySet::operator+=(const FuzzySet&) {
  throw NotImplementedException(String("FuzzySet::operator+() is not implemented."));
}

FuzzySet::operator NewString() const {
  throw NotImplementedException(String("FuzzySet::operator NewString() is not implemented."));
}

}  // namespace kw
