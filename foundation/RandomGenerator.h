#pragma once

// Random numbers for T = int or double, drawn from the C library generator
// that the whole process shares (rand). The generator holds no state, so an
// instance is made wherever a value is needed:
//
//   double gene = RandomGenerator<double>().Next(0.4);        // in [0, 0.4]
//   List<int> picks = RandomGenerator<int>().MakeList(3, 9, true);
//
// Every draw is one of 32768 steps r = 0..32767; `srand` (or Seed) fixes the
// sequence. Calls from several threads share the C library generator.

#include <cstdlib>
#include <ctime>
#include <type_traits>
#include <unordered_set>

#include "foundation/Exception.h"
#include "foundation/List.h"

namespace kw {

template <class T>
class RandomGenerator {
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, double>,
                "RandomGenerator is made for int and double");

 public:
  // The largest step of a draw.
  static constexpr int kMaxStep = 32767;

  // One step r in 0..32767 from rand(), whatever the C library's RAND_MAX:
  // the top 15 bits of the draw.
  static int Step() {
    return static_cast<int>(static_cast<long long>(std::rand()) * (kMaxStep + 1) /
                            (static_cast<long long>(RAND_MAX) + 1));
  }

  // A value in [0, max]: for double r * max / 32767; for int (max / 32767) * r
  // when max / 32767 is not 0, otherwise (max * r) / 32767.
  T Next(T max) const {
    const int r = Step();
    if constexpr (std::is_same_v<T, double>) {
      return r * max / kMaxStep;
    } else {
      const int scale = max / kMaxStep;
      if (scale != 0) return scale * r;
      return (max * r) / kMaxStep;
    }
  }

  // True when Next(100) is less than percent.
  bool Chance(double percent) const { return Next(static_cast<T>(100)) < percent; }

  // count values of Next(max) in the order drawn. With unique, a value
  // already in the list is drawn again until a new one comes; a count that
  // the range cannot supply fails with IndexOutOfBoundsException before
  // anything is drawn.
  List<T> MakeList(unsigned count, T max, bool unique) const {
    if (unique && (count > static_cast<double>(max) + 1 || count > DistinctValues(max))) {
      throw IndexOutOfBoundsException(String(
          "You must specify an upper limit high enough to accomodate a list of the size you "
          "requested if you want to avoid duplicates."));
    }
    List<T> values(Room{count});
    std::unordered_set<T> drawn;
    while (values.Count() < count) {
      const T value = Next(max);
      if (unique && !drawn.insert(value).second) continue;
      values.Append(value);
    }
    return values;
  }

  // Seeds the C library generator with the current time in seconds.
  static void Seed() { std::srand(static_cast<unsigned>(std::time(nullptr))); }

 private:
  // How many different values Next(max) can give: 32768 steps at most, and
  // for int no more than the integers of [0, max].
  static double DistinctValues(T max) {
    if constexpr (std::is_same_v<T, int>) {
      if (max / kMaxStep == 0) return max < 0 ? 0.0 : static_cast<double>(max) + 1;
    }
    return kMaxStep + 1.0;
  }
};

}  // namespace kw
