/*
 * Implements Time over a signed 64-bit second count, using the POSIX reentrant calendar functions
 * gmtime_r, localtime_r and asctime_r for its text forms. Both text forms share AscTimeText, which
 * formats into a stack area and drops asctime's trailing line end; conversion failures become
 * IOException. Arithmetic goes through uint64_t so that overflow wraps instead of being undefined.
 */
#include "foundation/Time.h"

#include <charconv>
#include <cstring>

#include "foundation/Exception.h"
#include "foundation/Integer.h"
#include "platform/ProcessClock.h"

namespace kw {
namespace {

// asctime_r writes at most 26 characters, line end and terminator included.
constexpr size_t kAscTimeLength = 26;

std::time_t ToTimeT(int64_t seconds) { return static_cast<std::time_t>(seconds); }

// The asctime text of fields without its line end; false when there is none.
bool AscTimeText(const std::tm& fields, String& text) {
  // The area is a few bytes larger than asctime's 26-character maximum.
  char area[kAscTimeLength + 6];
  if (asctime_r(&fields, area) == nullptr) return false;
  size_t length = std::strlen(area);
  if (length > 0 && area[length - 1] == '\n') --length;
  text = String(area, static_cast<unsigned>(length));
  return true;
}

}  // namespace

Time::Time() : seconds_(platform::ProcessClock::NowSeconds()) {}

Time::Time(const String& text) : seconds_(FromString(text).seconds_) {}

void Time::SetNow() { seconds_ = platform::ProcessClock::NowSeconds(); }

String Time::ToString() const {
  char text[16];
  // Only the low 32 bits are printed: for -1 seconds the text is 4294967295.
  const auto low = static_cast<uint32_t>(static_cast<uint64_t>(seconds_));
  const auto result = std::to_chars(text, text + sizeof text, low);
  return String(text, static_cast<unsigned>(result.ptr - text));
}

Time Time::FromString(const String& text) {
  // Starts from a zero time so the constructor does not read the clock; Set then stores the parsed
  // count.
  Time time(0u);
  time.Set(Integer::ParseLong(text));
  return time;
}

String Time::MakeGMTString() const {
  const std::time_t t = ToTimeT(seconds_);
  std::tm fields{};
  if (gmtime_r(&t, &fields) == nullptr) {
    throw IOException(String("Error during a call to gmtime_s in Time::MakeGMTString()."));
  }
  String text;
  if (!AscTimeText(fields, text)) {
    throw IOException(String("Error during a call to asctime_s in Time::MakeGMTString()."));
  }
  return text + String(" +0000");
}

String Time::ToLocalString() const {
  const std::tm fields = LocalCalendar();
  String text;
  if (!AscTimeText(fields, text)) {
    throw IOException(String("Error during a call to asctime_s in Time::ToLocalString()."));
  }
  return text;
}

std::tm Time::LocalCalendar() const {
  const std::time_t t = ToTimeT(seconds_);
  std::tm fields{};
  if (localtime_r(&t, &fields) == nullptr) {
    throw IOException(String("Error during a call to localtime_s in Time::LocalCalendar()."));
  }
  return fields;
}

Time& Time::operator+=(int64_t seconds) {
  // For example, adding 1 to the largest int64_t gives the smallest.
  seconds_ = static_cast<int64_t>(static_cast<uint64_t>(seconds_) + static_cast<uint64_t>(seconds));
  return *this;
}

Time& Time::operator-=(int64_t seconds) {
  seconds_ = static_cast<int64_t>(static_cast<uint64_t>(seconds_) - static_cast<uint64_t>(seconds));
  return *this;
}

}  // namespace kw
