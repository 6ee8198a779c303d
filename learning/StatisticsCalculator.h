#pragma once

// A window of recent values with sum, mean, standard deviation, minimum and
// maximum, for T = int or double. With a capacity above 0 the window keeps
// the latest capacity values:
//
//   StatisticsCalculator<double> recent;
//   recent.SetCapacity(3);
//   for (double x : {1.0, 2.0, 3.0, 4.0}) recent.Add(x);   // holds 2, 3, 4
//   double mean = recent.Mean();                           // 3
//
// Not synchronised: one thread at a time.

#include <cmath>

#include "foundation/Double.h"
#include "foundation/Exception.h"
#include "foundation/List.h"

namespace kw {

template <class T>
class StatisticsCalculator : public Object {
 public:
  StatisticsCalculator() = default;
  // Holds the given values; the count of added values starts at 0.
  explicit StatisticsCalculator(const List<T>& values) : values_(values) {}
  StatisticsCalculator(const StatisticsCalculator& other) = default;
  StatisticsCalculator& operator=(const StatisticsCalculator& other) = default;
  StatisticsCalculator* Clone() const override { return new StatisticsCalculator(*this); }

  // 0 means no limit (the default).
  void SetCapacity(int capacity) { capacity_ = capacity; }
  int GetCapacity() const { return capacity_; }

  // Appends value; when the window is full the oldest value goes first.
  void Add(T value) {
    if (capacity_ != 0 && count_ >= capacity_) RemoveAt(0);
    values_.Append(value);
    ++count_;
  }
  // Fails with the list's position error outside the held values.
  void RemoveAt(unsigned index) {
    values_.SetPosition(index);
    values_.RemoveCurrent();
    --count_;
  }
  // Fails with the list's position error outside the held values.
  T operator[](unsigned index) const {
    CheckIndex(index);
    return values_.Data()[index];
  }
  unsigned Size() const { return values_.Count(); }
  const List<T>& Values() const { return values_; }

  T Sum() const {
    T sum = 0;
    for (T value : values_) sum += value;
    return sum;
  }
  // Sum / number of values. For int an integer division, which fails with
  // DivisionByZeroException on an empty window; for double an empty window
  // gives not-a-number.
  T Mean() const {
    if constexpr (std::is_integral_v<T>) {
      if (values_.Count() == 0) throw DivisionByZeroException();
      return Sum() / static_cast<T>(values_.Count());
    } else {
      return Sum() / static_cast<T>(values_.Count());
    }
  }
  // The sample standard deviation; fails with fewer than 2 values.
  double StandardDeviation() const {
    const unsigned n = values_.Count();
    if (n < 2) {
      throw NotInitializedException(
          String("At least 2 elements are needed in order to calculate a standard deviation."));
    }
    const double mean = static_cast<double>(Mean());
    double squares = 0.0;
    for (T value : values_) {
      const double difference = static_cast<double>(value) - mean;
      squares += difference * difference;
    }
    return std::sqrt(squares / static_cast<double>(n - 1));
  }
  // The smallest value; the first one found wins ties.
  T Min() const {
    if (values_.Count() == 0) {
      throw NotInitializedException(String("In order to find the Min, you values. The list is empty."));
    }
    T least = values_.Data()[0];
    for (T value : values_) {
      if (value < least) least = value;
    }
    return least;
  }
  // The largest value; the first one found wins ties.
  T Max() const {
    if (values_.Count() == 0) {
      throw NotInitializedException(String("In order to find the Max, you values. The list is empty."));
    }
    T most = values_.Data()[0];
    for (T value : values_) {
      if (value > most) most = value;
    }
    return most;
  }
  void Clear() {
    values_.Clear();
    count_ = 0;
  }
  // True when at least 30 values are held.
  bool HasSufficientData_Minimum() const { return values_.Count() >= 30; }

  // The distance of x from mean in standard errors of a sample of count
  // values: (x - mean) / (standardDeviation / sqrt(count)). The divisions are
  // checked.
  static Double StandardizedDistance(Double x, Double mean, Double standardDeviation, Double count) {
    return (x - mean) / (standardDeviation / count.Sqrt());
  }

 private:
  void CheckIndex(unsigned index) const {
    if (values_.Count() == 0) {
      throw IndexOutOfBoundsException(String("Position out of object list bounds. List is Empty."));
    }
    if (index >= values_.Count()) {
      throw IndexOutOfBoundsException(String("Position out of object list bounds."));
    }
  }

  List<T> values_;
  int capacity_ = 0;
  int count_ = 0;
};

}  // namespace kw
