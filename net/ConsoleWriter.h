#pragma once

// A real writer (not a stream) onto the process's console: standard error
// (mode 0), standard output (mode 1) or nowhere (any other mode). Every
// write is flushed at once.
//
//   ConsoleWriter(ConsoleWriter::kStandardOutput).WriteLine(String("done"));
//
// It cannot be read, copied or released through the writer interface;
// those operations throw NotImplementedException "Method not implemented".
// Any thread; lines of different threads may interleave.

#include "foundation/Buffer.h"
#include "foundation/String.h"
#include "net/Writer.h"

namespace kw {

class ConsoleWriter : public Writer {
 public:
  static constexpr int kStandardError = 0;
  static constexpr int kStandardOutput = 1;

  explicit ConsoleWriter(int mode = kStandardOutput) : mode_(mode) {}

  ConsoleWriter* Clone() const override;
  void Release() override;
  Buffer Read(unsigned count);
  Buffer ReadAll();

  // Writes data as text (up to a zero byte) and returns data.
  Buffer Write(const Buffer& data) override;
  void Write(const String& text);
  // Writes text followed by a line feed.
  void WriteLine(const String& text);

  int GetMode() const { return mode_; }
  void SetMode(int mode) { mode_ = mode; }

 private:
  int mode_;
};

}  // namespace kw
