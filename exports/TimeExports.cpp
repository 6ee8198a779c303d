/*
 * Converts between 32-bit time values and local calendar fields for C callers. FromUTC goes
 * through kw::Time, and ToUTC goes through std::mktime. Store skips null out-parameters.
 */
#include "exports/TimeExports.h"

#include <climits>
#include <ctime>

#include "foundation/Time.h"

namespace {

void Store(int32_t* out, int value) {
  if (out != nullptr) *out = value;
}

}  // namespace

extern "C" void FromUTC(int32_t t, int32_t* dayOfMonth, int32_t* month, int32_t* year,
                        int32_t* hour, int32_t* minute, int32_t* second) {
  kw::Time time(0u);
  time.Set(t);
  std::tm fields;
  try {
    // A failing conversion returns before any Store, so all six outputs are left as they were.
    fields = time.LocalCalendar();
  } catch (...) {
    return;
  }
  Store(dayOfMonth, fields.tm_mday);
  // tm_mon counts from 0 and tm_year from 1900, so both are shifted back to the caller's month 1
  // to 12 and full year.
  Store(month, fields.tm_mon + 1);
  Store(year, fields.tm_year + 1900);
  Store(hour, fields.tm_hour);
  Store(minute, fields.tm_min);
  Store(second, fields.tm_sec);
}

extern "C" int64_t ToUTC(int32_t dayOfMonth, int32_t month, int32_t year, int32_t hour,
                         int32_t minute, int32_t second, int32_t* t) {
  // Fields beyond what a calendar record holds cannot be represented.
  if (month == INT32_MIN || year < INT32_MIN + 1900) {
    Store(t, -1);
    return -1;
  }
  std::tm fields{};
  fields.tm_mday = dayOfMonth;
  // The guard above keeps month - 1 and year - 1900 from overflowing int.
  fields.tm_mon = month - 1;
  fields.tm_year = year - 1900;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  // A value of -1 lets mktime decide whether daylight saving applies.
  fields.tm_isdst = -1;
  const int64_t seconds = std::mktime(&fields);
  // Casting through the unsigned types keeps just the low 32 bits in a defined way: 2^32 + 5
  // stores 5, and -1 stores -1.
  Store(t, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(seconds))));
  return seconds;
}
