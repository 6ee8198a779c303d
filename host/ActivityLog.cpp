#include "host/ActivityLog.h"

#include "concurrency/FailureSink.h"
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
  path.Add(platform::ModuleDirectory().c_str()).Add(name).Add(".kwl");
  return path.ToString();
}

Buffer ActivityLog::MakeLine(const String& text) const {
  // Only the text and the line end can hold a line break.
  const bool toFile = dynamic_cast<const File*>(&GetDataSource()) != nullptr;
  TextBuilder line(text.Length() + 64);
  line.Add(Time().ToString()).Add(',').Add(platform::HostName().c_str()).Add(',');
  line.AddNumber(static_cast<long long>(platform::CurrentThreadId())).Add(',');
  if (toFile) {
    line.Add(text.Replace(String("\n"), String("\r\n"), true)).Add("\r\n");
  } else {
    line.Add(text).Add('\n');
  }
  return line.ToBuffer();
}

void ActivityLog::WriteLine(const String& text) { GetDataSource().Append(MakeLine(text)); }

void ActivityLog::WriteRow(const List<NewString>& items, const String& separator) {
  TextBuilder row;
  for (const NewString& item : items) {
    if (&item != items.begin()) row.Add(separator);
    row.Add(item.begin(), item.Count());
  }
  WriteLine(row.ToString());
}

// What escapes a worker thread goes to the event log from the moment the
// library is loaded.
namespace {
[[maybe_unused]] const bool kFailuresGoToTheEventLog =
    (SetFailureSink([](const String& text) { ActivityLog().WriteLine(text); }), true);
}  // namespace

}  // namespace kw
