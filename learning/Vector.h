#pragma once

// A list of doubles with arithmetic, also Serializable. Copies are deep.
//
//   Vector a(1.0, 3);                 // 1, 1, 1
//   Vector b = a * 2.0 - a;           // 1, 1, 1
//   double length = b.Magnitude();    // sqrt(3)
//   String text = b;                  // "1,1,1"
//
// Serialized member "Values": the elements' raw bytes (little-endian
// IEEE-754, elements in order) as hexadecimal text, two upper-case digits per
// byte, so that every value reads back bit for bit; 1.0 is
// "000000000000F03F", an empty vector writes an empty value.
//
// Sums (Dot, Magnitude) start from 0.0 and run in index order. Not
// synchronised: one thread uses a vector at a time.

#include "foundation/List.h"
#include "serialization/Serializable.h"

namespace kw {

class Vector : public List<double>, public Serializable {
 public:
  Vector() = default;
  Vector(const Vector& other) = default;
  Vector(Vector&& other) noexcept = default;
  explicit Vector(const List<double>& values) : List<double>(values) {}
  // count copies of value (one by default).
  explicit Vector(double value, unsigned count = 1);
  // A copy of count values.
  Vector(const double* values, unsigned count);
  ~Vector() override = default;

  Vector& operator=(const Vector& other) = default;
  Vector& operator=(Vector&& other) noexcept = default;
  Vector* Clone() const override { return new Vector(*this); }

  unsigned Count() const { return List<double>::Count(); }
  // The elements as one array (null when nothing is allocated).
  const double* Values() const { return Data(); }
  double* Values() { return Data(); }
  // Element i, checked against the count (the list's position error).
  double At(unsigned i) const;

  // Element-wise sum; unequal lengths fail with IncompatibleTypeException
  // "Different size vectors during a call to Vector::operator+()".
  Vector operator+(const Vector& other) const;
  // this + (other * -1.0); fails as operator+.
  Vector operator-(const Vector& other) const;
  // Element-wise product and quotient over this vector's length; a shorter
  // other fails with the list's position error.
  Vector operator*(const Vector& other) const;
  Vector operator/(const Vector& other) const;
  Vector operator*(double scalar) const;
  Vector operator/(double scalar) const;
  // this = this + other.
  Vector& operator+=(const Vector& other);
  bool operator==(const Vector& other) const { return List<double>::operator==(other); }
  bool operator!=(const Vector& other) const { return !(*this == other); }

  // The sum of the element-wise products; unequal lengths fail with
  // IncompatibleTypeException "Vector lengths must be the same for dot
  // products.".
  double Dot(const Vector& other) const;
  // sqrt(Dot(*this)).
  double Magnitude() const;
  // Divides this vector by its magnitude; returns this.
  Vector& Normalize();
  // 1.0 - x for every element.
  Vector Complement() const;

  // The elements in the decimal text of Double, joined by ",".
  String ToString() const;
  operator String() const { return ToString(); }  // NOLINT: a vector reads as its text

  AttributeList GetAllMembers(const SerializationParser* parser) const override;
  // Reads "Values"; a text of odd length fails with EncodingException
  // "Encoded data is of invalid length for hex conversion.", a trailing
  // partial group of bytes is ignored.
  void SetAllMembers(const AttributeList& members, const SerializationParser* parser) override;

  // The "Values" text of count doubles, and the doubles of such a text.
  static String ValuesText(const double* values, unsigned count);
  static Vector FromValuesText(const String& text);

 protected:
  // Fails with the Different-size message unless other has this length.
  void CheckSameLength(const Vector& other) const;
};

// scalar * vector, as vector * scalar.
inline Vector operator*(double scalar, const Vector& vector) { return vector * scalar; }

}  // namespace kw
