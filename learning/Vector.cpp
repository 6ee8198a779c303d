/*
 * Implements the vector arithmetic, decimal text and serialized form over the list's contiguous
 * storage. Element-wise operators copy this vector and rewrite the copy through Data(), so a
 * result has this vector's length. + and Dot require equal lengths, while * and / by a vector only
 * require other to be at least as long. Serialization writes the elements' raw bytes as hex and
 * reads them back with memcpy.
 */
#include "learning/Vector.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "net/HexEncoder.h"
#include "serialization/AttributeList.h"

namespace kw {

// The hex text is the bytes as held in memory, so only a little-endian host gives the
// little-endian format the header describes.
static_assert(std::endian::native == std::endian::little,
              "the \"Values\" text holds little-endian bytes, which this host keeps in memory");

namespace {

constexpr const char* kValues = "Values";

}  // namespace

Vector::Vector(double value, unsigned count) : List<double>(Room{count}) {
  for (unsigned i = 0; i < count; ++i) Append(value);
}

Vector::Vector(const double* values, unsigned count) : List<double>(Room{count}) {
  CopyOntoArray(values, count, 0);
}

double Vector::At(unsigned i) const {
  CheckPosition(i);
  if (Count() == 0) CheckNotEmpty();
  return Data()[i];
}

void Vector::CheckSameLength(const Vector& other) const {
  if (Count() != other.Count()) {
    throw IncompatibleTypeException(
        String("Different size vectors during a call to Vector::operator+()"));
  }
}

Vector Vector::operator+(const Vector& other) const {
  CheckSameLength(other);
  Vector sum(*this);
  double* values = sum.Data();
  const double* others = other.Data();
  for (unsigned i = 0; i < Count(); ++i) values[i] = values[i] + others[i];
  return sum;
}

// Negates other by scaling with -1.0 and adds it, so unequal lengths fail with operator+'s
// message: (3, 5) - (1, 2) is (3, 5) + (-1, -2) = (2, 3).
Vector Vector::operator-(const Vector& other) const { return *this + other * -1.0; }

Vector Vector::operator*(const Vector& other) const {
  // Reading at other.Count() on a shorter other raises the list's position error before any copy
  // is made.
  if (other.Count() < Count()) other.At(other.Count());
  Vector product(*this);
  double* values = product.Data();
  const double* others = other.Data();
  for (unsigned i = 0; i < Count(); ++i) values[i] = values[i] * others[i];
  return product;
}

Vector Vector::operator/(const Vector& other) const {
  if (other.Count() < Count()) other.At(other.Count());
  Vector quotient(*this);
  double* values = quotient.Data();
  const double* others = other.Data();
  for (unsigned i = 0; i < Count(); ++i) values[i] = values[i] / others[i];
  return quotient;
}

Vector Vector::operator*(double scalar) const {
  Vector product(*this);
  double* values = product.Data();
  for (unsigned i = 0; i < Count(); ++i) values[i] = values[i] * scalar;
  return product;
}

Vector Vector::operator/(double scalar) const {
  Vector quotient(*this);
  double* values = quotient.Data();
  for (unsigned i = 0; i < Count(); ++i) values[i] = values[i] / scalar;
  return quotient;
}

Vector& Vector::operator+=(const Vector& other) {
  CheckSameLength(other);
  double* values = Data();
  const double* others = other.Data();
  for (unsigned i = 0; i < Count(); ++i) values[i] = values[i] + others[i];
  return *this;
}

// For example, (1, 2, 3) with (4, 5, 6) gives 4 + 10 + 18 = 32.
double Vector::Dot(const Vector& other) const {
  if (Count() != other.Count()) {
    throw IncompatibleTypeException(String("Vector lengths must be the same for dot products."));
  }
  double sum = 0.0;
  const double* values = Data();
  const double* others = other.Data();
  for (unsigned i = 0; i < Count(); ++i) sum += values[i] * others[i];
  return sum;
}

// For example, (3, 4) has magnitude sqrt(9 + 16) = 5.
double Vector::Magnitude() const { return std::sqrt(Dot(*this)); }

Vector& Vector::Normalize() {
  const double magnitude = Magnitude();
  double* values = Data();
  for (unsigned i = 0; i < Count(); ++i) values[i] = values[i] / magnitude;
  return *this;
}

Vector Vector::Complement() const {
  Vector complement(*this);
  double* values = complement.Data();
  for (unsigned i = 0; i < Count(); ++i) values[i] = 1.0 - values[i];
  return complement;
}

String Vector::ToString() const {
  TextBuilder text(Count() * 20);
  // 32 characters is more than the longest shortest-round-trip text of a double, so to_chars
  // cannot run out of room.
  char number[32];
  for (unsigned i = 0; i < Count(); ++i) {
    if (i > 0) text.Add(',');
    // The text of Double::ToString, written in place rather than as a String per value.
    const auto written = std::to_chars(number, number + sizeof number, Data()[i]);
    text.Add(number, static_cast<size_t>(written.ptr - number));
  }
  return text.ToString();
}

String Vector::ValuesText(const double* values, unsigned count) {
  // An empty vector writes an empty value instead of encoding an empty buffer.
  if (count == 0) return String();
  return String(HexEncoder().Encode(Buffer(values, count * sizeof(double))));
}

Vector Vector::FromValuesText(const String& text) {
  const Buffer bytes = HexEncoder().Decode(text.GetBuffer());
  // A trailing partial group of bytes is dropped: 20 bytes give 2 doubles.
  const unsigned count = bytes.Length() / sizeof(double);
  Vector values(0.0, count);
  // memcpy copies the bits exactly, so values read back bit for bit; the copy is skipped when
  // count is 0, since Data() may then be null.
  if (count > 0) std::memcpy(values.Data(), bytes.Data(), count * sizeof(double));
  return values;
}

AttributeList Vector::GetAllMembers(const SerializationParser*) const {
  AttributeList members;
  members.Add(String(kValues), ValuesText(Data(), Count()));
  return members;
}

void Vector::SetAllMembers(const AttributeList& members, const SerializationParser*) {
  // Only the values: the name, type and lifetime have just been read.
  List<double>::operator=(FromValuesText(members.Find(String(kValues)).GetValue()));
}

}  // namespace kw
