/*
 * Implements the two Windows-style conversions for Latin-1. Each call first passes Usable, which
 * requires CP_ACP, flags 0, non-null input and FaultDue not reporting FAULT_CODE_PAGE_CONVERSION.
 * It then takes the element count from InputLength and checks the output with OutputFits. Finally
 * it maps element i to element i, so input and output always have the same length.
 */
#include "foundation/CodePage.h"

#include <cstring>

#include "platform/FaultInjection.h"

namespace kw {
namespace {

// The number of input elements to convert: count, or with -1 the text up to
// and including its terminator; -1 for invalid arguments.
int InputLength(int count, int terminatedLength) {
  // With -1 the terminator counts too: "abc" gives 4. A count of 0, or below -1, is invalid.
  if (count == -1) return terminatedLength + 1;
  return count > 0 ? count : -1;
}

// True when the arguments describe a valid call that converts length elements.
bool OutputFits(int length, const void* output, int outputCount) {
  if (outputCount < 0) return false;
  if (outputCount == 0) return true;  // a size query
  return output != nullptr && outputCount >= length;
}

bool Usable(unsigned codePage, unsigned flags, const void* input) {
  return codePage == CP_ACP && flags == 0 && input != nullptr &&
         !FaultDue(FAULT_CODE_PAGE_CONVERSION);
}

}  // namespace

int MultiByteToWideChar(unsigned codePage, unsigned flags, const char* bytes, int byteCount,
                        OLECHAR* units, int unitCount) {
  if (!Usable(codePage, flags, bytes)) return 0;
  const int length =
      InputLength(byteCount, byteCount == -1 ? static_cast<int>(std::strlen(bytes)) : 0);
  if (length < 0 || !OutputFits(length, units, unitCount)) return 0;
  // A size query returns the length without touching units.
  if (unitCount == 0) return length;
  // Going through unsigned char keeps byte 0xE9 as unit 0x00E9 instead of sign-extending it.
  for (int i = 0; i < length; ++i) units[i] = static_cast<unsigned char>(bytes[i]);
  return length;
}

int WideCharToMultiByte(unsigned codePage, unsigned flags, const OLECHAR* units, int unitCount,
                        char* bytes, int byteCount, const char* defaultChar,
                        bool* usedDefaultChar) {
  if (!Usable(codePage, flags, units)) return 0;
  const int length = InputLength(unitCount, unitCount == -1 ? lstrlenW(units) : 0);
  if (length < 0 || !OutputFits(length, bytes, byteCount)) return 0;
  bool substituted = false;
  for (int i = 0; i < length; ++i) {
    if (units[i] <= 0xFF) {
      // The loop also runs for a size query, with nothing written, so the query still fails on a
      // unit that has no byte and no default.
      if (byteCount > 0) bytes[i] = static_cast<char>(units[i]);
      continue;
    }
    // Bytes already written stay in the output when the conversion fails here.
    if (defaultChar == nullptr) return 0;
    if (byteCount > 0) bytes[i] = *defaultChar;
    substituted = true;
  }
  // Written only on success.
  if (usedDefaultChar != nullptr) *usedDefaultChar = substituted;
  return length;
}

}  // namespace kw
