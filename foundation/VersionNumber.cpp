/*
 * Keeps four Integer segments, parsed from and printed as dotted text, and folds them into one
 * number for comparison.
 */
#include "foundation/VersionNumber.h"

#include "foundation/Exception.h"
#include "foundation/List.h"
#include "foundation/TextBuilder.h"

namespace kw {

VersionNumber::VersionNumber() : segments_(kSegments) {}

VersionNumber::VersionNumber(const NewString& text) : segments_(kSegments) { FromString(text); }

VersionNumber& VersionNumber::FromString(const String& text) {
  const List<NewString> pieces = NewString(text).Split(NewString("."));
  if (pieces.Count() != kSegments) {
    throw IncompatibleTypeException(
        String("Incompatible number of segments passed into VersionNumber::FromString."));
  }
  // Segments are written only after the count check, so a wrong count leaves the old values.
  for (unsigned i = 0; i < kSegments; ++i) segments_[i] = Integer::Parse(pieces[i]);
  return *this;
}

String VersionNumber::ToString() const {
  // Room for four segments of up to 11 characters, such as -2147483648, plus three dots.
  TextBuilder text(4 * 11 + 3);
  for (unsigned i = 0; i < kSegments; ++i) {
    if (i > 0) text.Add('.');
    text.AddNumber(segments_[i]);
  }
  return text.ToString();
}

Integer VersionNumber::ToNumber() const {
  Integer number;
  for (unsigned i = 0; i < kSegments; ++i) {
    number *= 100;
    number += segments_[i];
  }
  return number;
}

}  // namespace kw
