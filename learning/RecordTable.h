#pragma once

// A read-only view of a text file as records: record i is line i (lines end
// with "\r\n"), split at "," into text fields. The line index grows lazily,
// as far as the records asked for need it.
//
//   RecordTable table(String("/var/lib/kw/KestrelwardActivationsN2.kwl"));
//   List<String> fields = table.GetRecord(0);
//
// Used by one thread at a time.

#include <cstdint>
#include <memory>

#include "foundation/List.h"
#include "foundation/String.h"
#include "host/LineFile.h"

namespace kw {

class RecordTable {
 public:
  // An empty table (no file).
  RecordTable() = default;
  explicit RecordTable(const String& path);
  RecordTable(const RecordTable& other);
  RecordTable& operator=(const RecordTable& other);
  virtual ~RecordTable() = default;

  // Indexes the whole file; the number of records (0 without a file).
  unsigned RecordCount();
  // The fields of record index. An index beyond the last record:
  // IndexOutOfBoundsException "Line specified exceeds the maximum in this
  // file."
  List<String> GetRecord(unsigned index);
  // The byte length of record index, without reading it; fails as
  // GetRecord.
  int64_t GetRecordLength(unsigned index);
  const String& GetPath() const { return path_; }

 private:
  LineFile& Lines();

  String path_;
  std::unique_ptr<LineFile> lines_;
};

}  // namespace kw
