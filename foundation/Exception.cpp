/*
 * Implements the exception base, which holds a kind text, a message, an optional numeric code
 * whose standard text replaces the message, and an owned chain of cause copies. Attaching a cause
 * with += or SetCause copies it through the copy constructor, which runs operator=, which copies
 * that cause's own cause in turn, so a whole chain is duplicated link by link. Each exception
 * deletes only its direct cause. StackTrace, Print and HoldsThreadTimeout walk the chain from this
 * exception outwards.
 */
#include "foundation/Exception.h"

#include <cstdio>

#include "foundation/TextBuilder.h"

namespace kw {
namespace {

// Codes 0 to 2 have text, and any other non-negative code gives an empty message; negative codes
// never reach here.
const char* StandardMessage(int code) {
  switch (code) {
    case 0:
      return "Generic or undefined exception text.";
    case 1:
      return "Value specified is not in realm of operational validity.";
    case 2:
      return "Unable to allocate further memory at this time.";
    default:
      return "";
  }
}

}  // namespace

Exception::Exception() = default;

Exception::Exception(const String& message) : type_("Exception"), message_(message) {}

Exception::Exception(int code) : type_("Exception"), code_(code) {}

// The members start at their defaults, code -1 and no cause, so the assignment finds no old cause
// to replace.
Exception::Exception(const Exception& other) { *this = other; }

Exception::~Exception() { delete cause_; }

Exception& Exception::operator=(const Exception& other) {
  if (this == &other) return *this;
  message_ = other.GetMessage();
  type_ = other.type_;
  code_ = other.code_;
  if (other.cause_ != nullptr) SetCause(*other.cause_);
  return *this;
}

Exception& Exception::operator+=(const Exception& cause) {
  SetCause(cause);
  return *this;
}

Exception Exception::operator+(const Exception& cause) const {
  Exception result(*this);
  result += cause;
  return result;
}

String Exception::GetMessage() const {
  if (code_ < 0) return message_;
  return String(StandardMessage(code_));
}

void Exception::SetCause(const Exception& cause) {
  // Copy first: cause may be part of this exception's own chain.
  Exception* copy = new Exception(cause);
  delete cause_;
  cause_ = copy;
}

namespace {

void AddText(TextBuilder& text, const Exception& exception) {
  text.Add(exception.GetType()).Add("  -  ").Add(exception.GetMessage());
}

}  // namespace

String Exception::ToString() const {
  TextBuilder text;
  AddText(text, *this);
  return text.ToString();
}

String Exception::StackTrace(const String& separator) const {
  TextBuilder trace;
  AddText(trace, *this);
  for (const Exception* link = cause_; link != nullptr; link = link->cause_) {
    trace.Add(separator);
    AddText(trace, *link);
  }
  return trace.ToString();
}

void Exception::Print() const {
  const Buffer text = StackTrace(String("\n")).GetBuffer(false);
  std::fwrite(text.Data(), 1, text.Length(), stderr);
  std::fflush(stderr);
}

bool HoldsThreadTimeout(const Exception& failure) {
  // Causes are stored as plain Exception copies, so a derived kind survives only as its type text;
  // matching that text finds a timeout at any depth.
  for (const Exception* link = &failure; link != nullptr; link = link->GetCause()) {
    if (link->GetType() == "ThreadTimeoutException") return true;
  }
  return false;
}

}  // namespace kw
