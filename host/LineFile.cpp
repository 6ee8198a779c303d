/*
 * Implements LineFile as a lazily grown index of separator start offsets over a File. IndexUntil
 * scans from scanned_ in 64 KiB pieces read through File::ReadAt, which keeps the file's position,
 * and appends offsets until the request plus a batch is met or the file ends. Each line query runs
 * IndexUntil, then CheckLine, then reads offsets through LineStart and the index. Append discards
 * the index and rescans the whole file.
 */
#include "host/LineFile.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "net/ConsoleWriter.h"

namespace kw {
namespace {

constexpr unsigned kScanPiece = 1 << 16;

}  // namespace

LineFile::LineFile(const String& path, const Buffer& separator, unsigned batch)
    : separator_(separator), file_(path), batch_(batch) {
  if (!separator_.NotEmpty()) {
    throw InvalidArgumentException(String("A LineFile needs a line separator that is not empty."));
  }
}

void LineFile::IndexUntil(uint64_t count) {
  // Example: count 3 with batch 500 asks for 503 separators; a count near the uint64 limit is kept
  // as it is instead of wrapping.
  const uint64_t wanted = count > std::numeric_limits<uint64_t>::max() - batch_ ? count : count + batch_;
  const std::string_view separator(reinterpret_cast<const char*>(separator_.Data()),
                                   separator_.Length());
  while (positions_.size() < wanted) {
    const Buffer piece = file_.ReadAt(scanned_, kScanPiece);
    // A piece shorter than the separator, including the empty piece at the end, cannot hold one,
    // so the scan stops.
    if (piece.Length() < separator.size()) return;
    const std::string_view text(reinterpret_cast<const char*>(piece.Data()), piece.Length());
    size_t from = 0;
    for (size_t hit; positions_.size() < wanted && (hit = text.find(separator, from)) != text.npos;
         from = hit + separator.size()) {
      positions_.push_back(scanned_ + static_cast<int64_t>(hit));
    }
    if (positions_.size() >= wanted) {
      // The scan resumes right after the last recorded separator, so a later call neither skips
      // nor repeats one.
      scanned_ = positions_.back() + static_cast<int64_t>(separator.size());
      return;
    }
    // A separator may start in the last bytes of this piece: look again
    // from there, unless they belong to a separator already found.
    const size_t tail = text.size() - (separator.size() - 1);
    // Example: a full 65536-byte piece and a 2-byte separator give tail 65535; if the last
    // separator found ended at 65536, from is larger and nothing is counted twice.
    scanned_ += static_cast<int64_t>(std::max(from, tail));
    // A short piece means the end of the file was reached.
    if (piece.Length() < kScanPiece) return;
  }
}

unsigned LineFile::GetLineCount() {
  IndexUntil(std::numeric_limits<uint64_t>::max());
  return static_cast<unsigned>(positions_.size());
}

int64_t LineFile::LineStart(unsigned line) const {
  // Needs line - 1 indexed entries; callers run IndexUntil and CheckLine first.
  return line == 0 ? 0 : positions_[line - 1] + separator_.Length();
}

int64_t LineFile::GetLineLength(unsigned line) {
  IndexUntil(static_cast<uint64_t>(line) + 1);
  CheckLine(line);
  return positions_[line] - LineStart(line);
}

void LineFile::CheckLine(unsigned line) const {
  const size_t count = positions_.size();
  if (line > count) {
    throw IndexOutOfBoundsException(String("Line specified exceeds the maximum in this file."));
  }
  if (line == count) {
    throw IndexOutOfBoundsException(String(count == 0 ? "Position out of object list bounds. List is Empty."
                                                      : "Position out of object list bounds."));
  }
}

Buffer LineFile::GetLine(unsigned line) {
  IndexUntil(static_cast<uint64_t>(line) + 1);
  CheckLine(line);
  const int64_t start = LineStart(line);
  const int64_t length = positions_[line] - start;
  // An empty line, from two separators back to back, returns an empty buffer without a read.
  if (length <= 0) return Buffer();
  return file_.ReadAt(start, static_cast<unsigned>(length));
}

unsigned LineFile::LineOfByte(int64_t offset) {
  // Lines and their separators cover the file from 0 to the end of the last
  // separator without a gap, so the line is the first whose separator ends
  // at or after offset.
  const int64_t firstSeparatorStart = offset - (static_cast<int64_t>(separator_.Length()) - 1);
  // A negative offset goes straight to the throw; otherwise each round extends the index until a
  // separator at or after the target appears or the file ends.
  while (offset >= 0) {
    const auto hit = std::lower_bound(positions_.begin(), positions_.end(), firstSeparatorStart);
    if (hit != positions_.end()) return static_cast<unsigned>(hit - positions_.begin());
    const size_t indexed = positions_.size();
    IndexUntil(indexed + 1);
    if (positions_.size() == indexed) break;
  }
  throw ItemNotFoundException(String("The byte requested falls outside of the size of the file."));
}

void LineFile::Append(const Buffer& data) {
  file_.Append(data);
  positions_.clear();
  scanned_ = 0;
  // The whole file is scanned again from 0 after each append.
  IndexUntil(std::numeric_limits<uint64_t>::max());
}

void LineFile::Dump() const {
  ConsoleWriter console(ConsoleWriter::kStandardOutput);
  TextBuilder text;
  int64_t previous = 0;
  for (const int64_t position : positions_) {
    // The offset is the distance between successive separator starts, the first one measured from
    // 0.
    text.Add("Pos: ").AddNumber(position).Add("\t Offset: ").AddNumber(position - previous).Add('\n');
    previous = position;
  }
  console.Write(text.ToString());
}

}  // namespace kw
