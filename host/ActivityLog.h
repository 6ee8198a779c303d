#pragma once

// Appends time-stamped lines to a log: by default the event log file
// "KestrelwardEventLog.kwl" in the module directory, or any data source
// given at construction. Each line is
//
//   <time>,<host>,<thread>,<text>
//
// with the time in seconds since 1970 (Time text), the machine's host name
// and the writing thread's identifier in decimal. A line is one line
// whatever the text holds: a CR in the text is written as the two characters
// "\r", a LF as "\n" (so an observed name cannot forge further rows); only
// the line's own end is a break, "\r\n" in a file, "\n" elsewhere.
//
//   ActivityLog().WriteLine("Monitor 'x' started.");
//
// Lines for a file go through the one writer of that file for the whole
// process (see LogFileWriter: one write per line before WriteLine returns,
// rotation by size, a file moved away from outside is begun afresh), so any
// number of threads and objects may log to one file and every line lands
// whole. WriteLine may be called from several threads on one object; the
// other members are for one thread at a time.

#include <cstdint>
#include <memory>

#include "foundation/List.h"
#include "foundation/NewString.h"
#include "foundation/String.h"
#include "net/DataSourceHandler.h"

namespace kw {

class LogFileWriter;

class ActivityLog : public DataSourceHandler {
 public:
  // Logs to the file MakeLogPath("KestrelwardEventLog").
  ActivityLog();
  // Logs to a clone of stream.
  explicit ActivityLog(const DataSource& stream);
  ActivityLog(const ActivityLog& other);
  ActivityLog& operator=(const ActivityLog& other);
  ~ActivityLog() override;
  ActivityLog* Clone() const override { return new ActivityLog(*this); }

  // Appends one line holding text (see the header comment). Fails as the
  // stream's Append, or for a file with FileException
  // "ActivityLog::WriteLine() failed for '<path>': <reason>".
  void WriteLine(const String& text);
  // Appends one line whose text is the items joined with separator.
  void WriteRow(const List<NewString>& items, const String& separator);
  // As WriteLine, but a line that cannot be written is not a failure: it is
  // counted and reported on standard error (the first at once, then at most
  // once a minute with the count lost), and once writing works again one
  // line states how many lines were lost. Returns whether the line was
  // written.
  bool WriteLineOrCount(const String& text);

  // The path of the module-directory file of that name: the module
  // directory + name + ".kwl".
  static String MakeLogPath(const String& name);

  // Process-wide: the size limit of each log file in bytes (0: no limit) and
  // how many older files are kept (default 64 MiB and 4: ".1.kwl" to ".4.kwl").
  static void SetRotation(uint64_t maxBytes, unsigned keptFiles);
  // Closes every log file; each is opened afresh at its next line.
  static void ReopenAll();
  // Hands every line written so far to the storage device.
  static void SyncAll();

 private:
  // The line as written, line end included.
  Buffer MakeLine(const String& text) const;
  // The shared writer of the stream's file; null for other streams.
  LogFileWriter* FileWriter();

  std::shared_ptr<LogFileWriter> writer_;
  const DataSource* writerSource_ = nullptr;  // the stream writer_ belongs to
};

}  // namespace kw
