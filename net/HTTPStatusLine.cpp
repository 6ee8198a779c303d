#include "net/HTTPStatusLine.h"

namespace kw {
namespace {

// The index of the first blank at or after start; Length() when none.
unsigned BlankAfter(const Buffer& line, unsigned start) {
  for (unsigned i = start; i < line.Length(); ++i) {
    if (line[i] == ' ') return i;
  }
  return line.Length();
}

}  // namespace

HTTPStatusLine::HTTPStatusLine(const Buffer& line) {
  const unsigned first = BlankAfter(line, 0);
  version_ = line.SubBuffer(0, first);
  if (first == line.Length()) return;
  const unsigned second = BlankAfter(line, first + 1);
  code_ = line.SubBuffer(first + 1, second);
  if (second < line.Length()) reason_ = line.SubBuffer(second + 1, line.Length());
}

}  // namespace kw
