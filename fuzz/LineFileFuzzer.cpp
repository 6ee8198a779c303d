// Reads arbitrary bytes as a line file. The first byte picks the separator
// length (1 to 3 bytes, taken next), the index batch and whether the bytes
// are put behind filler that brings a separator near the end of the first
// scanned piece. The lines, their count and the line of chosen bytes must
// match a plain split of the same bytes at each separator, left to right.

#include <unistd.h>

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Exception.h"
#include "fuzz/FuzzSupport.h"
#include "host/LineFile.h"

namespace {

using kw::fuzz::BytesOf;
using kw::fuzz::Require;
using kw::fuzz::ViewOf;

// The size of the pieces in which the file is scanned.
constexpr size_t kPiece = 1 << 16;

// Where each separator starts, found left to right without overlap.
std::vector<size_t> SeparatorsOf(std::string_view text, std::string_view separator) {
  std::vector<size_t> found;
  for (size_t hit = text.find(separator); hit != text.npos;
       hit = text.find(separator, hit + separator.size())) {
    found.push_back(hit);
  }
  return found;
}

// A byte that is not in separator, to fill with.
char FillerFor(std::string_view separator) {
  char filler = 'a';
  while (separator.find(filler) != separator.npos) ++filler;
  return filler;
}

// The file read, one per process, removed when the process ends.
const std::string& FilePath() {
  struct Path {
    ~Path() { std::remove(text.c_str()); }
    std::string text;
  };
  static const Path path{"/tmp/kw-line-file-fuzz-" + std::to_string(getpid())};
  return path.text;
}

void WriteFile(const std::string& bytes) {
  std::FILE* file = std::fopen(FilePath().c_str(), "wb");
  if (file == nullptr) kw::fuzz::Fail("cannot write the file to read");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

void CheckLineOfByte(kw::LineFile& lines, const std::vector<size_t>& separators,
                     size_t separatorLength, int64_t offset) {
  // The first line whose separator ends after offset.
  size_t expected = 0;
  while (expected < separators.size() &&
         static_cast<int64_t>(separators[expected] + separatorLength) <= offset) {
    ++expected;
  }
  if (offset < 0 || expected == separators.size()) {
    try {
      lines.LineOfByte(offset);
    } catch (const kw::ItemNotFoundException&) {
      return;
    }
    kw::fuzz::Fail("a byte after the last separator has a line");
  }
  Require(lines.LineOfByte(offset) == expected, "LineOfByte names the wrong line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t choice = data[0];
  const size_t separatorLength = std::min<size_t>(1 + choice % 3, size - 1);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string_view separator = rest.substr(0, separatorLength);
  std::string bytes;
  if (choice & 0x80) bytes.assign(kPiece - 1 - (choice >> 2) % 4, FillerFor(separator));
  bytes += rest.substr(separatorLength);
  WriteFile(bytes);

  const std::vector<size_t> separators = SeparatorsOf(bytes, separator);
  const kw::String path(FilePath().c_str());
  const unsigned batch = 1 + (choice >> 3) % 4;
  // Lines first, so the index grows batch by batch as they are asked for.
  kw::LineFile lines(path, BytesOf(separator), batch);
  size_t start = 0;
  for (size_t i = 0; i < separators.size(); ++i) {
    Require(ViewOf(lines.GetLine(static_cast<unsigned>(i))) ==
                std::string_view(bytes).substr(start, separators[i] - start),
            "a line differs from the bytes before its separator");
    start = separators[i] + separatorLength;
  }
  try {
    lines.GetLine(static_cast<unsigned>(separators.size()));
    kw::fuzz::Fail("the bytes after the last separator read as a line");
  } catch (const kw::IndexOutOfBoundsException&) {
  }
  Require(lines.GetLineCount() == separators.size(), "wrong number of lines");

  kw::LineFile located(path, BytesOf(separator), batch);
  const int64_t end = static_cast<int64_t>(bytes.size());
  for (const int64_t offset : {int64_t{-1}, int64_t{0}, end / 2, end - 1, end}) {
    CheckLineOfByte(located, separators, separatorLength, offset);
  }
  for (const size_t position : separators) {
    CheckLineOfByte(located, separators, separatorLength, static_cast<int64_t>(position));
  }
  return 0;
}
