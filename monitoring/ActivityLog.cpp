/*
 * Writes lines that carry a time, host and thread to a data source, by default the
 * KestrelwardEventLog file in the module directory.
 */
#include "monitoring/ActivityLog.h"

#include "foundation/TextBuilder.h"
#include "foundation/Time.h"
#include "host/File.h"
#include "platform/HostInfo.h"
#include "platform/ModuleDirectory.h"

namespace kw {

ActivityLog::ActivityLog() {
  SetDataSource(File(MakeLogPath(String("KestrelwardEventLog"))));
}

ActivityLog::ActivityLog(const DataSource& stream) { SetDataSource(stream); }

String ActivityLog::MakeLogPath(const String& name) {
  TextBuilder path;
  // For example, "TrainerOutput" becomes the module directory followed by TrainerOutput.kwl.
  path.Add(platform::ModuleDirectory()).Add(name).Add(".kwl");
  return path.ToString();
}

Buffer ActivityLog::MakeLine(const String& text) const {
  TextBuilder line(text.Length() + 64);
  // Each line reads time,host,thread id,text and ends with a newline.
  line.Add(Time().ToString()).Add(',').Add(platform::HostName()).Add(',');
  line.AddNumber(static_cast<long long>(platform::CurrentThreadId())).Add(',').Add(text).Add('\n');
  String written = line.ToString();
  // Line ends are written as \r\n only when the data source is a File.
  if (dynamic_cast<const File*>(&GetDataSource()) != nullptr) {
    written = written.Replace(String("\n"), String("\r\n"), true);
  }
  return written.GetBuffer();
}

void ActivityLog::WriteLine(const String& text) { GetDataSource().Append(MakeLine(text)); }

void ActivityLog::WriteRow(const List<NewString>& items, const String& separator) {
  TextBuilder row;
  for (const NewString& item : items) {
    // The separator goes only between items: a, b, c joined by ", " gives "a, b, c".
    if (&item != items.begin()) row.Add(separator);
    row.Add(item.begin(), item.Count());
  }
  WriteLine(row.ToString());
}

}  // namespace kw
