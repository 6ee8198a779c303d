#pragma once

// The one writer of a log file for the whole process. Every ActivityLog that
// logs to a file hands its lines to the writer of that file's path, so rows
// from any number of threads land whole and in the order written:
//
//   LogFileWriter::For(path)->Write(row);   // one write, before it returns
//
// The file is kept open between rows and opened again when it has been moved
// or removed from outside (a log rotated by another program goes on in a new
// file). A row that cannot be written whole is cut off again, so the file
// always ends with a whole row.
//
// Rotation (a process-wide setting): before a row would take a file past the
// size limit, the file is renamed to its first older name
// ("KestrelwardMonitoring.kwl" -> "KestrelwardMonitoring.1.kwl", the older
// ones moving up to ".2", ... the kept count, the oldest dropped) and a new
// file is begun. A file is only rotated between whole rows, and a file that
// holds no row yet takes the row whatever its length.
//
// All members may be called from any thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "foundation/Buffer.h"
#include "foundation/String.h"
#include "platform/AppendFile.h"

namespace kw {

class LogFileWriter {
 public:
  static constexpr uint64_t kDefaultRotationBytes = 64ull << 20;
  static constexpr unsigned kDefaultKeptFiles = 4;
  // How often standard error hears of lines that keep failing.
  static constexpr std::chrono::seconds kFailureReportInterval{60};

  // The writer of the file at path, made on first use.
  static std::shared_ptr<LogFileWriter> For(const String& path);

  // The size limit of each log file in bytes (0: no limit, no rotation) and
  // how many older files are kept.
  static void SetRotation(uint64_t maxBytes, unsigned keptFiles);
  static uint64_t GetRotationBytes();
  static unsigned GetKeptFiles();
  // Closes every log file; each is opened again at its next row.
  static void ReopenAll();
  // Hands the rows of every open log file to the storage device.
  static void SyncAll();

  explicit LogFileWriter(const String& path) : path_(path) {}
  LogFileWriter(const LogFileWriter&) = delete;
  LogFileWriter& operator=(const LogFileWriter&) = delete;

  const String& GetPath() const { return path_; }

  // Appends row (a whole line, line end included). Fails with FileException
  // "ActivityLog::WriteLine() failed for '<path>': <reason>", the file ending
  // with its last whole row.
  void Write(const Buffer& row);
  // As Write, but never fails: a row that cannot be written is counted as
  // lost and reported on standard error (the first loss at once, later ones
  // at most once per report interval, with the count lost). Once writing
  // works again, the line made by lossNotice(count) is written before row.
  // Returns whether row was written.
  bool WriteOrCount(const Buffer& row, const std::function<Buffer(uint64_t lost)>& lossNotice);

  // The name of the index-th older file: "<stem>.<index>.kwl" for a ".kwl"
  // file, "<path>.<index>" otherwise.
  String RotatedPath(unsigned index) const;

 private:
  // Opens the path afresh unless named (what it named just before the lock
  // was taken) is the open file: the file was moved away, or rotated by
  // another writer in between.
  void ReopenIfMovedLocked(const platform::AppendFile::Identity& named);
  void WriteLocked(const Buffer& row);
  void OpenLocked();
  void RotateLocked();
  void ReportLossLocked(const String& reason);

  std::mutex lock_;
  const String path_;
  platform::AppendFile file_;
  uint64_t size_ = 0;
  uint64_t lost_ = 0;
  bool lossReported_ = false;
  std::chrono::steady_clock::time_point lastReport_;
};

}  // namespace kw
