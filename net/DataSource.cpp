/*
 * Gives DataSource a terminator search built only on Read.
 */
#include "net/DataSource.h"

#include <string>

namespace kw {

Buffer DataSource::ReadUntil(const Buffer& terminator) {
  const std::string wanted(reinterpret_cast<const char*>(terminator.Data()), terminator.Length());
  std::string collected;
  if (wanted.empty()) return Buffer();
  // One byte per Read so nothing past the terminator is consumed; after each byte the tail is
  // compared, e.g. terminator "\r\n" stops once the last two bytes read match it.
  for (;;) {
    const Buffer next = Read(1);
    // A source that gives nothing more would never produce the terminator.
    if (!next.NotEmpty()) break;
    collected.append(reinterpret_cast<const char*>(next.Data()), next.Length());
    if (collected.size() >= wanted.size() &&
        collected.compare(collected.size() - wanted.size(), wanted.size(), wanted) == 0) {
      break;
    }
  }
  return Buffer(collected.data(), static_cast<unsigned>(collected.size()));
}

}  // namespace kw
