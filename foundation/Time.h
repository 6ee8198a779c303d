#pragma once

// A point in time: signed 64-bit seconds since 1970-01-01 00:00:00 UTC.
// Its text form (ToString, as written for "Created" and "Expires") is the
// low 32 bits of the seconds in decimal; FromString reads such a text back.
// Local-time forms follow the process's time zone (TZ).
//
//   Time start;                      // now
//   Time deadline = start + 3600;    // an hour later
//   String stamp = deadline.MakeGMTString();  // "Wed Jan  2 03:04:05 2008 +0000"

#include <compare>
#include <cstdint>
#include <ctime>

#include "foundation/Object.h"
#include "foundation/String.h"

namespace kw {

class Time : public Object {
 public:
  // Now.
  Time();
  explicit Time(uint32_t seconds) : seconds_(seconds) {}
  // FromString(text).
  explicit Time(const String& text);
  Time(const Time& other) = default;
  Time& operator=(const Time& other) = default;
  ~Time() override = default;
  Time* Clone() const override { return new Time(*this); }

  void SetNow();
  void Set(int64_t seconds) { seconds_ = seconds; }
  int64_t GetSeconds() const { return seconds_; }

  // The low 32 bits of the seconds as an unsigned decimal number.
  String ToString() const;
  // The decimal number at the start of text (blanks and a sign allowed, 0
  // when there is none), as a 64-bit count so that every ToString text
  // reads back to its time.
  static Time FromString(const String& text);

  // asctime form of the UTC time without the line end, then " +0000":
  // "Thu Jan  1 00:00:00 1970 +0000". Fails with IOException when the time
  // has no such form (years beyond 9999).
  String MakeGMTString() const;
  // asctime form of the local time without the line end. Fails with
  // IOException as MakeGMTString.
  String ToLocalString() const;

  // Local calendar fields; the month counts 1 to 12. Each fails with
  // IOException when the time cannot be converted to local time.
  int GetHour() const { return LocalCalendar().tm_hour; }
  int GetMinute() const { return LocalCalendar().tm_min; }
  int GetSecond() const { return LocalCalendar().tm_sec; }
  int GetDayOfMonth() const { return LocalCalendar().tm_mday; }
  int GetMonth() const { return LocalCalendar().tm_mon + 1; }
  // The broken-down local time (tm_year counts from 1900, tm_mon from 0).
  std::tm LocalCalendar() const;

  // Seconds arithmetic, wrapping at the 64-bit range.
  Time& operator+=(int64_t seconds);
  Time& operator-=(int64_t seconds);
  Time& operator+=(const Time& other) { return *this += other.seconds_; }
  Time& operator-=(const Time& other) { return *this -= other.seconds_; }
  friend Time operator+(Time a, int64_t seconds) { return a += seconds; }
  friend Time operator-(Time a, int64_t seconds) { return a -= seconds; }
  friend Time operator+(Time a, const Time& b) { return a += b; }
  friend Time operator-(Time a, const Time& b) { return a -= b; }

  friend bool operator==(const Time& a, const Time& b) { return a.seconds_ == b.seconds_; }
  friend auto operator<=>(const Time& a, const Time& b) { return a.seconds_ <=> b.seconds_; }

  // Serialized form: one member attribute with an empty name whose value is
  // ToString(); it is supplied by the serialization layer.

 private:
  int64_t seconds_;
};

}  // namespace kw
