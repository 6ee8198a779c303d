/*
 * Presents a comma-separated text file as numbered records, reading lines on demand through a
 * LineFile that the table owns and that splits lines at "\r\n". Copies build their own LineFile. A
 * table without one reports every index as beyond the last. Out-of-range failures from the table
 * or the LineFile all surface with the one message kBeyondLast.
 */
#include "learning/RecordTable.h"

#include <string_view>

#include "foundation/Exception.h"

namespace kw {
namespace {

// The single message used for every out-of-range error here, whatever the LineFile itself
// reported.
constexpr const char* kBeyondLast = "Line specified exceeds the maximum in this file.";

}  // namespace

RecordTable::RecordTable(const String& path)
    : path_(path), lines_(std::make_unique<LineFile>(path, Buffer("\r\n"))) {}

// Each copy gets its own LineFile object built from the other's, or none when the other has none.
RecordTable::RecordTable(const RecordTable& other)
    : path_(other.path_),
      lines_(other.lines_ ? std::make_unique<LineFile>(*other.lines_) : nullptr) {}

RecordTable& RecordTable::operator=(const RecordTable& other) {
  if (this != &other) {
    path_ = other.path_;
    lines_ = other.lines_ ? std::make_unique<LineFile>(*other.lines_) : nullptr;
  }
  return *this;
}

LineFile& RecordTable::Lines() {
  // A default-built table has no LineFile, so every access fails as an index beyond the last.
  if (!lines_) throw IndexOutOfBoundsException(String(kBeyondLast));
  return *lines_;
}

unsigned RecordTable::RecordCount() { return lines_ ? lines_->GetLineCount() : 0; }

int64_t RecordTable::GetRecordLength(unsigned index) {
  try {
    return Lines().GetLineLength(index);
  } catch (const IndexOutOfBoundsException&) {
    // The line after the last separator is no record either.
    throw IndexOutOfBoundsException(String(kBeyondLast));
  }
}

List<String> RecordTable::GetRecord(unsigned index) {
  Buffer line;
  try {
    line = Lines().GetLine(index);
  } catch (const IndexOutOfBoundsException&) {
    throw IndexOutOfBoundsException(String(kBeyondLast));
  }
  const std::string_view text(reinterpret_cast<const char*>(line.Data()), line.Length());
  List<String> fields;
  size_t start = 0;
  // Splits at every comma, with no quoting: "a,,b" gives "a", "", "b"; "a," gives "a", ""; an
  // empty line gives one empty field.
  for (;;) {
    const size_t comma = text.find(',', start);
    const size_t end = comma == std::string_view::npos ? text.size() : comma;
    fields.Append(String(text.data() + start, static_cast<unsigned>(end - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return fields;
}

}  // namespace kw
