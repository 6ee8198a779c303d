#pragma once

// Appends time-stamped lines to a log: by default the event log file
// "KestrelwardEventLog.kwl" in the module directory, or any data source
// given at construction. Each line is
//
//   <time>,<host>,<thread>,<text>
//
// with the time in seconds since 1970 (Time text), the machine's host name
// and the writing thread's identifier in decimal. In a file, every line
// break is written as "\r\n".
//
//   ActivityLog().WriteLine("Monitor 'x' started.");
//
// One object is used by one thread at a time; several threads may log to
// the same file through objects of their own, each line being one append.

#include "foundation/List.h"
#include "foundation/NewString.h"
#include "foundation/String.h"
#include "net/DataSourceHandler.h"

namespace kw {

class ActivityLog : public DataSourceHandler {
 public:
  // Logs to the file MakeLogPath("KestrelwardEventLog").
  ActivityLog();
  // Logs to a clone of stream.
  explicit ActivityLog(const DataSource& stream);
  ActivityLog* Clone() const override { return new ActivityLog(*this); }

  // Appends one line holding text (see the header comment).
  void WriteLine(const String& text);
  // Appends one line whose text is the items joined with separator.
  void WriteRow(const List<NewString>& items, const String& separator);

  // The path of the module-directory file of that name: the module
  // directory + name + ".kwl".
  static String MakeLogPath(const String& name);

 private:
  // The line as written: "\n" becomes "\r\n" when the stream is a file.
  Buffer MakeLine(const String& text) const;
};

}  // namespace kw
