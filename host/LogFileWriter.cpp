/*
 * Keeps one shared LogFileWriter per path string in a process-wide registry and appends rows under
 * each writer's own mutex. Each write first compares the file under the path with the open one and
 * reopens when they differ; WriteLocked then opens if needed, rotates when the row would pass the
 * global byte limit, and appends. WriteOrCount turns failures into a lost-row count that is
 * written as a notice before the next successful row and reported on stderr at most once per
 * interval. ReopenAll and SyncAll take the registry lock before each writer's lock.
 */
#include "host/LogFileWriter.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <string>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "platform/FileSystem.h"
#include "host/FileFailure.h"
#include "serialization/TextView.h"

namespace kw {
namespace {

// Shared by every writer and read at each write, so SetRotation applies to the next row written.
std::atomic<uint64_t> rotationBytes{LogFileWriter::kDefaultRotationBytes};
std::atomic<unsigned> keptFiles{LogFileWriter::kDefaultKeptFiles};

// Writers live as long as the process: workers may log until its very end.
struct Registry {
  std::mutex lock;
  std::map<std::string, std::shared_ptr<LogFileWriter>> writers;
};

Registry& Writers() {
  static Registry* registry = new Registry;
  return *registry;
}

std::string Key(const String& path) {
  // A null Data gives an empty key; the key is the exact path text, so two spellings of one file
  // get two writers.
  return std::string(path.Data() == nullptr ? "" : path.Data(), static_cast<size_t>(path.Length()));
}

}  // namespace

std::shared_ptr<LogFileWriter> LogFileWriter::For(const String& path) {
  Registry& registry = Writers();
  std::lock_guard<std::mutex> guard(registry.lock);
  std::shared_ptr<LogFileWriter>& writer = registry.writers[Key(path)];
  // Created under the registry lock, so concurrent callers for one path receive the same writer.
  if (writer == nullptr) writer = std::make_shared<LogFileWriter>(path);
  return writer;
}

void LogFileWriter::SetRotation(uint64_t maxBytes, unsigned kept) {
  // The two values are stored separately, so a write in between may see one new value and one old.
  rotationBytes.store(maxBytes);
  keptFiles.store(kept);
}

uint64_t LogFileWriter::GetRotationBytes() { return rotationBytes.load(); }

unsigned LogFileWriter::GetKeptFiles() { return keptFiles.load(); }

void LogFileWriter::ReopenAll() {
  Registry& registry = Writers();
  std::lock_guard<std::mutex> guard(registry.lock);
  for (auto& entry : registry.writers) {
    std::lock_guard<std::mutex> writerGuard(entry.second->lock_);
    // Only closes; the next write finds the file closed and opens the path again.
    entry.second->file_.Close();
  }
}

void LogFileWriter::SyncAll() {
  Registry& registry = Writers();
  std::lock_guard<std::mutex> guard(registry.lock);
  for (auto& entry : registry.writers) {
    std::lock_guard<std::mutex> writerGuard(entry.second->lock_);
    entry.second->file_.Sync();
  }
}

String LogFileWriter::RotatedPath(unsigned index) const {
  const String extension(".kwl");
  // Example: "app.kwl" with index 2 becomes "app.2.kwl", while "app.log" becomes "app.log.2".
  TextBuilder name(static_cast<size_t>(path_.Length()) + 12);
  const bool kwl = path_.Length() >= extension.Length() &&
                   path_.SubString(path_.Length() - extension.Length(), path_.Length()) == extension;
  if (kwl) {
    name.Add(path_.SubString(0, path_.Length() - extension.Length()))
        .Add('.')
        .AddNumber(index)
        .Add(extension);
  } else {
    name.Add(path_).Add('.').AddNumber(index);
  }
  return name.ToString();
}

void LogFileWriter::Write(const Buffer& row) {
  // The path is examined before the lock is taken: other writers do not
  // wait for that system call.
  const platform::AppendFile::Identity named = platform::AppendFile::IdentityAt(ViewOf(path_));
  std::lock_guard<std::mutex> guard(lock_);
  // Reopens when the open file is not the one whose identity was read under the path.
  ReopenIfMovedLocked(named);
  WriteLocked(row);
}

bool LogFileWriter::WriteOrCount(const Buffer& row,
                                 const std::function<Buffer(uint64_t lost)>& lossNotice) {
  const platform::AppendFile::Identity named = platform::AppendFile::IdentityAt(ViewOf(path_));
  std::lock_guard<std::mutex> guard(lock_);
  try {
    ReopenIfMovedLocked(named);
    // The notice for earlier losses is written before the row; if it fails, lost_ is kept and
    // grows by one for this row.
    if (lost_ > 0) {
      WriteLocked(lossNotice(lost_));
      lost_ = 0;
      // Clearing lossReported_ lets the next failure be reported at once instead of after the
      // interval.
      lossReported_ = false;
    }
    WriteLocked(row);
    return true;
  } catch (const Exception& failure) {
    ++lost_;
    ReportLossLocked(failure.GetMessage());
  } catch (...) {
    ++lost_;
    ReportLossLocked(String("unidentified failure"));
  }
  return false;
}

void LogFileWriter::ReportLossLocked(const String& reason) {
  const auto now = std::chrono::steady_clock::now();
  // Within the interval after a report, further losses are only counted.
  if (lossReported_ && now - lastReport_ < kFailureReportInterval) return;
  lossReported_ = true;
  lastReport_ = now;
  TextBuilder report;
  report.Add("Kestrelward: a line could not be written to the log '")
      .Add(path_)
      .Add("' (")
      .Add(reason)
      .Add("); lines lost so far: ")
      .AddNumber(static_cast<long long>(lost_))
      .Add(".\n");
  const String text = report.ToString();
  std::fwrite(text.Data(), 1, static_cast<size_t>(text.Length()), stderr);
  std::fflush(stderr);
}

void LogFileWriter::ReopenIfMovedLocked(const platform::AppendFile::Identity& named) {
  if (!file_.Is(named)) OpenLocked();
}

void LogFileWriter::WriteLocked(const Buffer& row) {
  if (!file_.IsOpen()) OpenLocked();
  const uint64_t limit = rotationBytes.load();
  // Example: limit 100, size 90 and a 20-byte row rotate first, then the row starts the new file.
  // size_ > 0 keeps a row larger than the limit from rotating an empty file, and limit 0 turns
  // rotation off.
  if (limit > 0 && size_ > 0 && size_ + row.Length() > limit) RotateLocked();
  if (const int error = file_.AppendRecord(row.Data(), row.Length()); error != 0) {
    ThrowFileFailure("ActivityLog::WriteLine()", path_, error);
  }
  size_ += row.Length();
}

void LogFileWriter::OpenLocked() {
  if (const int error = file_.Open(ViewOf(path_)); error != 0) {
    ThrowFileFailure("ActivityLog::WriteLine()", path_, error);
  }
  // size_ begins at 0 and takes the opened file's existing length, so bytes already there count
  // toward rotation.
  size_ = 0;
  file_.Size(&size_);
}

void LogFileWriter::RotateLocked() {
  file_.Close();
  const unsigned kept = keptFiles.load();
  // The oldest kept name is renamed over, so it needs no removal first.
  for (unsigned index = kept; index > 1; --index) {
    platform::RenamePath(ViewOf(RotatedPath(index - 1)), ViewOf(RotatedPath(index)));
  }
  if (kept > 0) {
    platform::RenamePath(ViewOf(path_), ViewOf(RotatedPath(1)));
  } else {
    platform::RemovePath(ViewOf(path_));
  }
  // Opening the path again starts the next file and sets size_ from it.
  OpenLocked();
}

}  // namespace kw
