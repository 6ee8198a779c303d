#pragma once

// A four-part version number, most significant segment first. Comparisons
// compare ToNumber(), so segments of 100 or more spill into the next
// position: 1.2.3.100 equals 1.2.4.0.
//
//   VersionNumber installed(NewString("1.2.3.4"));
//   if (VersionNumber(NewString("1.3.0.0")) > installed) { ... }

#include <compare>

#include "foundation/DynamicArray.h"
#include "foundation/Integer.h"
#include "foundation/NewString.h"
#include "foundation/Object.h"

namespace kw {

class VersionNumber : public Object {
 public:
  // 0.0.0.0.
  VersionNumber();
  // FromString(text).
  explicit VersionNumber(const NewString& text);
  VersionNumber(const VersionNumber& other) = default;
  VersionNumber& operator=(const VersionNumber& other) = default;
  ~VersionNumber() override = default;
  VersionNumber* Clone() const override { return new VersionNumber(*this); }

  // Reads the four "."-separated segments of text, each as an Integer reads
  // a text (leading digits, 0 when there are none). Other than exactly four
  // pieces fail with IncompatibleTypeException and leave this unchanged.
  VersionNumber& FromString(const String& text);
  // The four segments in decimal joined by ".".
  String ToString() const;
  // segment0 * 100^3 + segment1 * 100^2 + segment2 * 100 + segment3, in
  // 32-bit arithmetic: 1.2.3.4 is 1020304.
  Integer ToNumber() const;

  Integer GetMajor() const { return segments_[0]; }
  Integer GetMinor() const { return segments_[1]; }
  Integer GetBuild() const { return segments_[2]; }
  Integer GetRevision() const { return segments_[3]; }
  void SetMajor(const Integer& value) { segments_[0] = value; }
  void SetMinor(const Integer& value) { segments_[1] = value; }
  void SetBuild(const Integer& value) { segments_[2] = value; }
  void SetRevision(const Integer& value) { segments_[3] = value; }

  friend bool operator==(const VersionNumber& a, const VersionNumber& b) {
    return a.ToNumber() == b.ToNumber();
  }
  friend std::strong_ordering operator<=>(const VersionNumber& a, const VersionNumber& b) {
    return static_cast<int>(a.ToNumber()) <=> static_cast<int>(b.ToNumber());
  }

 private:
  static constexpr unsigned kSegments = 4;
  DynamicArray<Integer> segments_;
};

}  // namespace kw
