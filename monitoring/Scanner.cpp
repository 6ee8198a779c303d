#include "monitoring/Scanner.h"

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "monitoring/ScanTest.h"

namespace kw {

uint32_t Scanner::Unsigned(const Integer& address) {
  return static_cast<uint32_t>(static_cast<int>(address));
}

String Scanner::DottedText(uint32_t address) {
  TextBuilder text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    text.AddNumber((address >> shift) & 0xff);
    if (shift > 0) text.Add('.');
  }
  return text.ToString();
}

uint32_t Scanner::RangeCount() const {
  const uint32_t start = Unsigned(start_);
  const uint32_t end = Unsigned(end_);
  return end > start ? end - start : 0;
}

Integer Scanner::RangeSize() const { return Integer(static_cast<int>(RangeCount())); }

Integer Scanner::Next() {
  const uint32_t current = Unsigned(current_);
  if (current >= Unsigned(end_)) {
    throw IndexOutOfBoundsException(String("Already at end of range."));
  }
  current_ = Integer(static_cast<int>(current + 1));
  return current_;
}

void Scanner::Scan() {
  Rewind();
  const uint32_t count = RangeCount();
  for (uint32_t i = 0; i < count; ++i) Probe(Next());
}

void Scanner::Probe(const Integer& address) {
  TextBuilder url;
  url.Add("http://").Add(DottedText(Unsigned(address))).Add(':').AddNumber(port_).Add('/');
  ScanTest test(url.ToString(), String("200"));
  test.SetTimeout(timeout_);
  test.Run();
  results_.Add(url.ToString(), String(test.Passed() ? "Passed" : "Failed"));
}

String Scanner::ToString() const {
  throw NotImplementedException(String("Can't serialize scanners"));
}

}  // namespace kw
