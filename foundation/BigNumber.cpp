/*
 * Implements BigNumber on an OpenSSL BIGNUM that each object owns. Every failing OpenSSL call goes
 * through Check or Fail and becomes a MemoryException naming the operator. Arithmetic writes into
 * a fresh BigNumber, and compound and increment operators swap or assign the result in afterwards,
 * so a failure leaves the operands as they were. Multiplication, division and power create a
 * BN_CTX for each call and free it through Context.
 */
#include "foundation/BigNumber.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

#include <openssl/bn.h>
#include <openssl/crypto.h>

#include "foundation/Exception.h"
#include "foundation/Integer.h"

namespace kw {
namespace {

// The reduction in operator int passes 2^32 as a word, which needs words wider than 32 bits.
static_assert(sizeof(BN_ULONG) >= 8, "the 32-bit reduction below needs 64-bit words");

// For example, a failed addition gives "An error has occurred during a call to
// BigNumber::operator+()."
[[noreturn]] void Fail(const char* operation) {
  throw MemoryException(String("An error has occurred during a call to BigNumber::") +
                        String(operation) + String("()."));
}

void Check(int ok, const char* operation) {
  if (ok == 0) Fail(operation);
}

BIGNUM* NewNumber(const char* operation) {
  BIGNUM* number = BN_new();
  if (number == nullptr) Fail(operation);
  return number;
}

struct ContextFree {
  void operator()(BN_CTX* context) const { BN_CTX_free(context); }
};
using Context = std::unique_ptr<BN_CTX, ContextFree>;

Context NewContext(const char* operation) {
  Context context(BN_CTX_new());
  if (!context) Fail(operation);
  return context;
}

struct TextFree {
  void operator()(char* text) const { OPENSSL_free(text); }
};

String TakeText(char* text, const char* operation) {
  if (text == nullptr) Fail(operation);
  // The owner is set before the String is built, so OpenSSL's text is freed even when that
  // construction throws.
  const std::unique_ptr<char, TextFree> owner(text);
  return String(text);
}

// |value| without overflow: the most negative int gives 2147483648.
uint32_t Magnitude(int value) {
  // For -5 the cast gives 4294967291, and 0u minus that is 5, with no signed overflow.
  return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

void SetInt(BIGNUM* number, int value, const char* operation) {
  Check(BN_set_word(number, Magnitude(value)), operation);
  BN_set_negative(number, value < 0);
}

}  // namespace

BigNumber::BigNumber(int value) : number_(NewNumber("BigNumber")) {
  try {
    SetInt(number_, value, "BigNumber");
  } catch (...) {
    // A constructor that throws never runs the destructor, so the BIGNUM is freed here.
    BN_free(number_);
    throw;
  }
}

BigNumber::BigNumber(const String& text) : BigNumber(static_cast<int>(Integer::Parse(text))) {}

// BN_dup returns null when it cannot allocate.
BigNumber::BigNumber(const BigNumber& other) : number_(BN_dup(other.number_)) {
  if (number_ == nullptr) Fail("BigNumber");
}

BigNumber::~BigNumber() { BN_free(number_); }

BigNumber& BigNumber::operator=(const BigNumber& other) {
  // Copying into the existing BIGNUM reuses it; self-assignment is skipped.
  if (this != &other) Check(BN_copy(number_, other.number_) != nullptr, "operator=");
  return *this;
}

String BigNumber::ToString() const { return TakeText(BN_bn2dec(number_), "ToString"); }

String BigNumber::ToHexString() const { return TakeText(BN_bn2hex(number_), "ToHexString"); }

String BigNumber::ToHexString(int value) {
  // The longest text is "-80000000" for the most negative int: 9 characters plus the zero byte fit
  // in 16.
  char text[16];
  const int length =
      std::snprintf(text, sizeof text, "%s%x", value < 0 ? "-" : "", Magnitude(value));
  return String(text, static_cast<unsigned>(length));
}

BigNumber::operator int() const {
  // BN_mod_word works on the magnitude; the sign is put back afterwards.
  const auto low = static_cast<uint32_t>(BN_mod_word(number_, static_cast<BN_ULONG>(1) << 32));
  // Worked: -1 has magnitude 1, so low is 1; the sign gives 0u - 1 = 0xFFFFFFFF, which is -1. 2^32
  // + 3 gives 3.
  return static_cast<int>(BN_is_negative(number_) ? 0u - low : low);
}

// The sum is built separately and only then assigned, so a failed Add leaves *this unchanged.
BigNumber& BigNumber::operator+=(const BigNumber& other) { return *this = Add(*this, other); }
BigNumber& BigNumber::operator-=(const BigNumber& other) { return *this = Subtract(*this, other); }
BigNumber& BigNumber::operator*=(const BigNumber& other) { return *this = Multiply(*this, other); }

BigNumber& BigNumber::operator++() {
  // The increment is done on a copy and swapped in; the copy frees the old BIGNUM when it goes out
  // of scope.
  BigNumber next(*this);
  Check(BN_add_word(next.number_, 1), "operator++");
  std::swap(number_, next.number_);
  return *this;
}

BigNumber BigNumber::operator++(int) {
  BigNumber before(*this);
  ++*this;
  return before;
}

BigNumber& BigNumber::operator--() {
  BigNumber next(*this);
  Check(BN_sub_word(next.number_, 1), "operator--");
  std::swap(number_, next.number_);
  return *this;
}

BigNumber BigNumber::operator--(int) {
  BigNumber before(*this);
  --*this;
  return before;
}

BigNumber BigNumber::Add(const BigNumber& a, const BigNumber& b) {
  BigNumber result;
  Check(BN_add(result.number_, a.number_, b.number_), "operator+");
  return result;
}

BigNumber BigNumber::Subtract(const BigNumber& a, const BigNumber& b) {
  BigNumber result;
  Check(BN_sub(result.number_, a.number_, b.number_), "operator-");
  return result;
}

BigNumber BigNumber::Multiply(const BigNumber& a, const BigNumber& b) {
  BigNumber result;
  // The context lives until the end of this full expression, after BN_mul has returned.
  Check(BN_mul(result.number_, a.number_, b.number_, NewContext("operator*").get()), "operator*");
  return result;
}

BigNumber BigNumber::Divide(const BigNumber& a, const BigNumber& b) {
  // The zero check comes first, so the caller gets DivisionByZeroException instead of the
  // MemoryException that a failed BN_div would give.
  if (BN_is_zero(b.number_)) throw DivisionByZeroException();
  BigNumber quotient;
  Check(BN_div(quotient.number_, nullptr, a.number_, b.number_, NewContext("operator/").get()),
        "operator/");
  return quotient;
}

BigNumber BigNumber::Remainder(const BigNumber& a, const BigNumber& b) {
  if (BN_is_zero(b.number_)) throw DivisionByZeroException();
  BigNumber remainder;
  // A null quotient pointer asks BN_div for the remainder only.
  Check(BN_div(nullptr, remainder.number_, a.number_, b.number_, NewContext("operator%").get()),
        "operator%");
  return remainder;
}

BigNumber BigNumber::Power(const BigNumber& a, const BigNumber& b) {
  if (BN_is_negative(b.number_)) {
    // BN_exp would ignore the sign; 1 / a^|b| keeps its integer part.
    if (BN_is_zero(a.number_)) throw DivisionByZeroException();
    // Traced: 2 to the power -1 gives 0; -1 to the power -3 gives -1 because the exponent is odd;
    // -1 to the power -2 gives 1; 1 always gives 1.
    if (!BN_abs_is_word(a.number_, 1)) return BigNumber(0);
    return BigNumber(BN_is_negative(a.number_) && BN_is_odd(b.number_) ? -1 : 1);
  }
  BigNumber result;
  Check(BN_exp(result.number_, a.number_, b.number_, NewContext("operator^").get()), "operator^");
  return result;
}

int BigNumber::Compare(const BigNumber& a, const BigNumber& b) {
  // Only the sign of BN_cmp's result is used by the comparison operators.
  return BN_cmp(a.number_, b.number_);
}

}  // namespace kw
