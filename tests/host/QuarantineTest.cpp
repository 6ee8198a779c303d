/*
 * Checks that Quarantine marks files by renaming them to their own name plus ".kwq" and back
 * again. Each test works in its own TemporaryDirectory and looks at the files on disk after
 * calling QuarantineFile or UnquarantineFile. The cases cover exact, case-sensitive suffix
 * matching and names given with "\" or doubled "/" separators. They also cover names that already
 * carry the suffix, and failures from a missing file, an occupied target or a read-only directory.
 */
#include "host/Quarantine.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/Exception.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {
using namespace kw::test;
namespace fs = std::filesystem;

// Only a lower-case ".kwq" at the very end counts, and ".kwq" on its own does too. "kwq" without
// the dot, other cases of the letters and the suffix in the middle of the name do not.
TEST(QuarantineTest, IsQuarantinedComparesTheExtensionExactly) {
  struct Case {
    const char* name;
    bool quarantined;
  } cases[] = {
      {"a.txt.kwq", true}, {".kwq", true},        {"A.TXT.KWQ", false}, {"a.txt.Kwq", false},
      {"kwq", false},      {"a.txt", false},      {"", false},          {"a.kwq.txt", false},
  };
  const Quarantine quarantine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quarantine.IsQuarantined(String(c.name)), c.quarantined);
  }
  // The suffix the cases test against is exactly what Extension() reports.
  EXPECT_EQ(StdText(String(Quarantine::Extension())), ".kwq");
}

TEST(QuarantineTest, QuarantineAndReleaseRenameWithNormalisedNames) {
  TemporaryDirectory directory;
  directory.Write("a.txt", "content");
  const std::string base = directory.Path().string();
  // One name with "\" separators and a doubled "/", as callers pass them.
  std::string backslashed = base + "\\\\a.txt";
  const Quarantine quarantine;
  // After normalising the separators the file is renamed in place: a.txt disappears and a.txt.kwq
  // holds the same bytes.
  quarantine.QuarantineFile(String(backslashed.c_str()));
  EXPECT_FALSE(fs::exists(directory.Path() / "a.txt"));
  EXPECT_EQ(directory.Read("a.txt.kwq"), "content");

  // Release takes the plain name, not the quarantined one, and strips the suffix from the file on
  // disk.
  quarantine.UnquarantineFile(String((base + "//a.txt").c_str()));
  EXPECT_EQ(directory.Read("a.txt"), "content");
  EXPECT_FALSE(fs::exists(directory.Path() / "a.txt.kwq"));
}

TEST(QuarantineTest, QuarantinedNamesAreLeftAlone) {
  TemporaryDirectory directory;
  directory.Write("a.txt.kwq", "held");
  const Quarantine quarantine;
  const String name((directory.Path() / "a.txt.kwq").c_str());
  // Neither call may throw here. Quarantining a name that already ends in ".kwq" adds no second
  // suffix, and releasing it produces no a.txt.
  quarantine.QuarantineFile(name);
  quarantine.UnquarantineFile(name);
  EXPECT_EQ(directory.Read("a.txt.kwq"), "held");
  EXPECT_FALSE(fs::exists(directory.Path() / "a.txt.kwq.kwq"));
  EXPECT_FALSE(fs::exists(directory.Path() / "a.txt"));
}

TEST(QuarantineTest, MissingFileIsAFailureNamingBothPaths) {
  TemporaryDirectory directory;
  const std::string name = (directory.Path() / "missing.txt").string();
  try {
    Quarantine().QuarantineFile(String(name.c_str()));
    FAIL() << "no exception";
  } catch (const FileException& failure) {
    const std::string message = StdText(failure.GetMessage());
    // The message quotes the source and the target path, in the form "'src' to 'src.kwq'".
    EXPECT_NE(message.find(name + "' to '" + name + ".kwq'"), std::string::npos) << message;
  }
  // Releasing fails too when neither the name nor its quarantined form exists.
  EXPECT_THROW(Quarantine().UnquarantineFile(String(name.c_str())), FileException);
}

// Neither direction replaces a file that already holds the target name.
TEST(QuarantineTest, ExistingTargetIsNeverReplaced) {
  // Both cases start from the same pair of files, so only the direction of the rename differs.
  struct Case {
    const char* label;
    bool release;
  } cases[] = {{"quarantine over an earlier copy", false}, {"release over a newer file", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TemporaryDirectory directory;
    directory.Write("a.txt", "current");
    directory.Write("a.txt.kwq", "earlier");
    const String name((directory.Path() / "a.txt").c_str());
    const Quarantine quarantine;
    if (c.release) {
      EXPECT_THROW(quarantine.UnquarantineFile(name), FileException);
    } else {
      EXPECT_THROW(quarantine.QuarantineFile(name), FileException);
    }
    // Both files keep their original contents, so the failing rename overwrote neither of them.
    EXPECT_EQ(directory.Read("a.txt"), "current");
    EXPECT_EQ(directory.Read("a.txt.kwq"), "earlier");
  }
}

TEST(QuarantineTest, NoRightToRenameIsAFailure) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may rename in a read-only directory";
  TemporaryDirectory directory;
  directory.Write("a.txt", "content");
  // Without write permission on the directory no entry in it can be renamed, even though the file
  // itself stays readable.
  fs::permissions(directory.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THROW(Quarantine().QuarantineFile(String((directory.Path() / "a.txt").c_str())),
               FileException);
  // Restores full owner rights before the content is read back.
  fs::permissions(directory.Path(), fs::perms::owner_all);
  EXPECT_EQ(directory.Read("a.txt"), "content");
}

}  // namespace
}  // namespace kw
