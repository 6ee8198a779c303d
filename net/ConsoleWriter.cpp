/*
 * Writer methods that read, clone or release throw at once; writes pick standard error or standard
 * output by mode and flush after each one.
 */
#include "net/ConsoleWriter.h"

#include <cstdio>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"

namespace kw {
namespace {

[[noreturn]] void NotImplemented() {
  throw NotImplementedException(String("Method not implemented"));
}

}  // namespace

ConsoleWriter* ConsoleWriter::Clone() const { NotImplemented(); }

void ConsoleWriter::Release() { NotImplemented(); }

Buffer ConsoleWriter::Read(unsigned) { NotImplemented(); }

Buffer ConsoleWriter::ReadAll() { NotImplemented(); }

Buffer ConsoleWriter::Write(const Buffer& data) {
  Write(data.ToString());
  return data;
}

void ConsoleWriter::Write(const String& text) {
  std::FILE* console = mode_ == kStandardError    ? stderr
                       : mode_ == kStandardOutput ? stdout
                                                  : nullptr;
  // Any other mode discards the text without flushing anything.
  if (console == nullptr) return;
  if (text.NotEmpty()) std::fwrite(text.Data(), 1, static_cast<size_t>(text.Length()), console);
  std::fflush(console);
}

void ConsoleWriter::WriteLine(const String& text) {
  // Text and line feed are joined first so they go out in a single write call.
  TextBuilder line(text.Length() + 1);
  line.Add(text).Add('\n');
  Write(line.ToString());
}

}  // namespace kw
