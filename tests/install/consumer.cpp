// Uses the installed headers and library: a text type, a time value through
// the plain exports, and the version macro staying private to the library.

#include <cstdio>
#include <cstring>

#include "exports/TimeExports.h"
#include "foundation/String.h"

#ifdef KW_VERSION_STRING
#error "KW_VERSION_STRING must stay private to the library"
#endif

int main() {
  kw::String text("installed");
  text += " library";
  int32_t day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
  FromUTC(86400 * 365, &day, &month, &year, &hour, &minute, &second);
  int32_t back = 0;
  const int64_t again = ToUTC(day, month, year, hour, minute, second, &back);
  if (text.Length() != 17 || std::memcmp(text.Data(), "installed library", 17) != 0 ||
      again != 86400 * 365) {
    std::puts("consumer: wrong results");
    return 1;
  }
  std::puts("consumer: ok");
  return 0;
}
