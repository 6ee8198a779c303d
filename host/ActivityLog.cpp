/*
 * Builds time-stamped lines and sends each either to the process-wide LogFileWriter of the
 * source's file or straight to the data source's Append. FileWriter caches the writer for the
 * current source, looked up by the source's address. The constructors and assignment call it, so
 * writer_ matches the source from the start. MakeLine then reads writer_ to choose the line end,
 * and WriteLineOrCount leaves counting lost lines to that writer.
 */
#include "host/ActivityLog.h"

#include "foundation/TextBuilder.h"
#include "foundation/Time.h"
#include "host/File.h"
#include "host/LogFileWriter.h"
#include "platform/HostInfo.h"
#include "platform/ModuleDirectory.h"

namespace kw {

namespace {

// Appends text with every CR written as "\r" and every LF as "\n".
void AddEscaped(TextBuilder& line, const String& text) {
  // Copies each run of plain characters with one Add. For example, "two\nlines" adds "two", then
  // the two characters "\n", then "lines" after the loop.
  const char* characters = text.Data();
  const unsigned length = static_cast<unsigned>(text.Length());
  unsigned plain = 0;
  for (unsigned i = 0; i < length; ++i) {
    const char c = characters[i];
    if (c != '\r' && c != '\n') continue;
    line.Add(characters + plain, i - plain).Add(c == '\r' ? "\\r" : "\\n");
    plain = i + 1;
  }
  line.Add(characters + plain, length - plain);
}

}  // namespace

ActivityLog::ActivityLog() {
  // A File source, so FileWriter finds the shared writer of that path.
  SetDataSource(File(MakeLogPath(String("KestrelwardEventLog"))));
  FileWriter();
}

ActivityLog::ActivityLog(const DataSource& stream) {
  SetDataSource(stream);
  FileWriter();
}

// writerSource_ starts null here, so FileWriter looks the writer up for the copied source.
ActivityLog::ActivityLog(const ActivityLog& other) : DataSourceHandler(other) { FileWriter(); }

ActivityLog& ActivityLog::operator=(const ActivityLog& other) {
  if (this != &other) {
    DataSourceHandler::operator=(other);
    // Forces a fresh lookup; the copied source may sit at the same address as the old one, and the
    // address check alone would keep the old writer.
    writerSource_ = nullptr;
    FileWriter();
  }
  return *this;
}

ActivityLog::~ActivityLog() = default;

String ActivityLog::MakeLogPath(const String& name) {
  TextBuilder path;
  path.Add(platform::ModuleDirectory()).Add(name).Add(".kwl");
  return path.ToString();
}

void ActivityLog::SetRotation(uint64_t maxBytes, unsigned keptFiles) {
  LogFileWriter::SetRotation(maxBytes, keptFiles);
}

void ActivityLog::ReopenAll() { LogFileWriter::ReopenAll(); }

void ActivityLog::SyncAll() { LogFileWriter::SyncAll(); }

// Only a File source gets a writer; any other source makes writer_ null and lines go to its
// Append.
LogFileWriter* ActivityLog::FileWriter() {
  if (!HasDataSource()) return nullptr;
  const DataSource* source = &GetDataSource();
  if (source != writerSource_) {
    const auto* file = dynamic_cast<const File*>(source);
    writer_ = file != nullptr ? LogFileWriter::For(file->GetPath()) : nullptr;
    writerSource_ = source;
  }
  return writer_.get();
}

Buffer ActivityLog::MakeLine(const String& text) const {
  // writer_ must already match the source (WriteLine calls FileWriter first). The extra 64 bytes
  // are room for the time, host and thread prefix.
  const bool toFile = writer_ != nullptr;
  TextBuilder line(static_cast<size_t>(text.Length()) + 64);
  line.Add(Time().ToString()).Add(',').Add(platform::HostName()).Add(',');
  line.AddNumber(static_cast<long long>(platform::CurrentThreadId())).Add(',');
  AddEscaped(line, text);
  line.Add(toFile ? "\r\n" : "\n");
  return line.ToBuffer();
}

void ActivityLog::WriteLine(const String& text) {
  LogFileWriter* writer = FileWriter();
  const Buffer line = MakeLine(text);
  if (writer != nullptr) {
    writer->Write(line);
  } else {
    GetDataSource().Append(line);
  }
}

// Without a file writer, any exception from WriteLine becomes false; with one, the writer counts
// failures and, once writing works, writes the notice line built below, e.g. "...lines lost: 3.".
bool ActivityLog::WriteLineOrCount(const String& text) {
  LogFileWriter* writer = FileWriter();
  if (writer == nullptr) {
    try {
      WriteLine(text);
      return true;
    } catch (...) {
      return false;
    }
  }
  return writer->WriteOrCount(MakeLine(text), [this](uint64_t lost) {
    TextBuilder notice;
    notice.Add("Writing to this log works again; lines lost: ")
        .AddNumber(static_cast<long long>(lost))
        .Add('.');
    return MakeLine(notice.ToString());
  });
}

// The separator goes before every item but the first, found by address. An empty list still writes
// a line with the prefix and empty text.
void ActivityLog::WriteRow(const List<NewString>& items, const String& separator) {
  TextBuilder row;
  for (const NewString& item : items) {
    if (&item != items.begin()) row.Add(separator);
    row.Add(item.begin(), item.Count());
  }
  WriteLine(row.ToString());
}

}  // namespace kw
