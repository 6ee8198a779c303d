#pragma once

// A file read line by line. Lines end with a separator (for instance
// "\r\n"); line i is the bytes between the end of separator i - 1 (or the
// start of the file) and separator i. Bytes after the last separator belong
// to no line.
//
//   LineFile log(path, Buffer("\r\n"));
//   for (unsigned i = 0; i < log.GetLineCount(); ++i) Use(log.GetLine(i));
//
// The index of separator positions grows as requests need it, in batches
// of the batch size beyond what a request asks; the file is scanned in large
// pieces, each opened and closed, as File does. Used by one thread at a time.

#include <cstdint>
#include <vector>

#include "foundation/Buffer.h"
#include "foundation/Object.h"
#include "host/File.h"

namespace kw {

class LineFile : public Object {
 public:
  static constexpr unsigned kDefaultBatch = 500;

  // separator must not be empty (InvalidArgumentException).
  LineFile(const String& path, const Buffer& separator, unsigned batch = kDefaultBatch);
  LineFile* Clone() const override { return new LineFile(*this); }

  // Indexes the whole file; the number of separators in it.
  unsigned GetLineCount();
  // The bytes of line (from 0). A line above the number of separators:
  // IndexOutOfBoundsException "Line specified exceeds the maximum in this
  // file."; the line just after the last separator (which has none):
  // IndexOutOfBoundsException "Position out of object list bounds." (with
  // " List is Empty." when the file has no separator).
  Buffer GetLine(unsigned line);
  // The byte length of line, without reading it; fails as GetLine.
  int64_t GetLineLength(unsigned line);
  // The first line whose bytes or separator hold offset; none:
  // ItemNotFoundException "The byte requested falls outside of the size of
  // the file."
  unsigned LineOfByte(int64_t offset);
  // Writes data at the end of the file, then indexes the whole file again.
  void Append(const Buffer& data);
  // One line per indexed separator on standard output: "Pos: <position>\t
  // Offset: <distance from the previous separator>".
  void Dump() const;

  File& GetFile() { return file_; }
  const Buffer& GetSeparator() const { return separator_; }

 private:
  // Extends the index until it holds at least count separators (plus a
  // batch) or the file ends.
  void IndexUntil(uint64_t count);
  int64_t LineStart(unsigned line) const;
  // Fails as GetLine for a line the index does not hold.
  void CheckLine(unsigned line) const;

  Buffer separator_;
  File file_;
  std::vector<int64_t> positions_;
  unsigned batch_;
  // Where the next scan starts.
  int64_t scanned_ = 0;
};

}  // namespace kw
