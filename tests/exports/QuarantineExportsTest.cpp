/*
 * Tests the two C-callable quarantine exports: both must be found by dlsym in the process's
 * symbols, quarantine renames a file to its name plus ".kwq" and release brings it back, and each
 * writes a result text into a caller's buffer. Result fills a 512-byte buffer with '#' so any byte
 * written past the offered size shows. Failure texts must begin with the exception name and "  -
 * ", and the buffer rules check that a text that does not fit, with its zero byte, is not written
 * at all.
 */
#include "exports/QuarantineExports.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {
using namespace kw::test;
namespace fs = std::filesystem;

// 31 characters, so with its zero byte it needs exactly 32 bytes.
constexpr char kSuccess[] = "Operation Completed Sucessfully";
constexpr char kSentinel = '#';

// A buffer of sentinel bytes, size of them offered to the export; the rest
// must stay untouched.
struct Result {
  char bytes[512];
  Result() { std::memset(bytes, kSentinel, sizeof bytes); }
  // Reads up to the first zero byte the export wrote.
  std::string Text() const { return std::string(bytes); }
  bool UntouchedFrom(size_t start) const {
    // Checks every byte from start to the end of the 512.
    for (size_t i = start; i < sizeof bytes; ++i)
      if (bytes[i] != kSentinel) return false;
    return true;
  }
};

TEST(QuarantineExportsTest, BothExportsAreInTheDynamicSymbolTable) {
  // RTLD_DEFAULT searches the symbols already loaded into the process, so the exports must be in
  // its dynamic symbol table.
  EXPECT_NE(dlsym(RTLD_DEFAULT, "QuarantineExport"), nullptr);
  EXPECT_NE(dlsym(RTLD_DEFAULT, "UnquarantineExport"), nullptr);
}

TEST(QuarantineExportsTest, SuccessTextAndTheRenameBothWays) {
  TemporaryDirectory directory;
  directory.Write("a.txt", "content");
  const std::string name = (directory.Path() / "a.txt").string();
  Result result;
  // 32 bytes are exactly the 31-character text plus its zero byte, so nothing from 32 on may
  // change.
  QuarantineExport(name.c_str(), result.bytes, 32);
  EXPECT_EQ(result.Text(), kSuccess);
  EXPECT_TRUE(result.UntouchedFrom(32));
  EXPECT_TRUE(fs::exists(name + ".kwq"));

  Result released;
  // 64 bytes are offered, but only the 32 the text and its zero byte need may be written.
  UnquarantineExport(name.c_str(), released.bytes, 64);
  EXPECT_EQ(released.Text(), kSuccess);
  EXPECT_TRUE(released.UntouchedFrom(32));
  EXPECT_EQ(directory.Read("a.txt"), "content");
}

TEST(QuarantineExportsTest, FailuresWriteTheStackTrace) {
  TemporaryDirectory directory;
  const std::string missing = (directory.Path() / "missing").string();
  struct Case {
    const char* label;
    void (*operation)(const char*, char*, int);
    const char* name;
    const char* starts;
  } cases[] = {
      {"quarantine of a missing file", QuarantineExport, missing.c_str(), "FileException  -  "},
      {"release of a missing file", UnquarantineExport, missing.c_str(), "FileException  -  "},
      {"null name", QuarantineExport, nullptr, "NullPointerException  -  "},
      {"null name released", UnquarantineExport, nullptr, "NullPointerException  -  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Result result;
    // 400 bytes leave room for the text after the exception name; nothing from 400 on may change.
    c.operation(c.name, result.bytes, 400);
    EXPECT_EQ(result.Text().rfind(c.starts, 0), 0u) << result.Text();
    EXPECT_TRUE(result.UntouchedFrom(400));
  }
}

TEST(QuarantineExportsTest, BufferRulesNeverWriteBeyondSize) {
  TemporaryDirectory directory;
  const std::string quarantined = (directory.Path() / "a.kwq").string();  // left alone: success
  struct Case {
    const char* label;
    bool nullBuffer;
    int size;
  } cases[] = {
      {"one byte short of the zero byte", false, 31},
      {"a single byte", false, 1},
      {"size zero", false, 0},
      {"negative size", false, -5},
      {"null buffer", true, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Result result;
    QuarantineExport(quarantined.c_str(), c.nullBuffer ? nullptr : result.bytes, c.size);
    // No byte may be written in any case: 31 bytes are one short of the text and its zero byte, so
    // even a cut text is not allowed, and a null buffer must not be written through.
    EXPECT_TRUE(result.UntouchedFrom(0));
    UnquarantineExport(quarantined.c_str(), c.nullBuffer ? nullptr : result.bytes, c.size);
    EXPECT_TRUE(result.UntouchedFrom(0));
  }
}

}  // namespace
}  // namespace kw
