/*
 * Tests ModulePath, the file path of the loaded library, and ModuleDirectory, that file's
 * directory with a trailing slash. A non-empty home environment variable replaces the directory,
 * with a slash appended if it is missing, while an empty value is ignored.
 */
#include "platform/ModuleDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/testing/TemporaryDirectory.h"

namespace kw::platform {
namespace {

using namespace kw::test;

TEST(ModuleDirectoryTest, IsTheLibraryDirectoryWithoutHome) {
  // The variable is saved and restored around the calls, so the environment is left as it was
  // found.
  const char* old = std::getenv("KESTRELWARD_HOME");
  const std::string kept = old == nullptr ? "" : old;
  unsetenv("KESTRELWARD_HOME");
  const std::string path = ModulePath();
  const std::string directory = ModuleDirectory();
  if (old != nullptr) setenv("KESTRELWARD_HOME", kept.c_str(), 1);

  EXPECT_NE(path.find("libKestrelwardFundamentalTypes.so"), std::string::npos) << path;
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.back(), '/');
  EXPECT_EQ(path.substr(0, directory.size()), directory);
  // No slash follows the directory prefix, so the directory is exactly the file's parent.
  EXPECT_EQ(path.find('/', directory.size()), std::string::npos);
}

TEST(ModuleDirectoryTest, HomeReplacesItAndGetsATrailingSlash) {
  TemporaryDirectory home(true);
  const std::string base = home.Path().string();
  struct Case {
    std::string value;
    std::string expected;
  } cases[] = {{base, base + "/"}, {base + "/", base + "/"}};
  // With or without a trailing slash, the value comes back ending in exactly one slash.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    setenv("KESTRELWARD_HOME", c.value.c_str(), 1);
    EXPECT_EQ(ModuleDirectory(), c.expected);
  }
}

TEST(ModuleDirectoryTest, EmptyHomeIsIgnored) {
  TemporaryDirectory home(true);
  setenv("KESTRELWARD_HOME", "", 1);
  // Had the empty value been used, appending a slash would give "/"; instead the library's own
  // directory is returned.
  EXPECT_NE(ModuleDirectory(), "/");
  EXPECT_FALSE(ModuleDirectory().empty());
}

}  // namespace
}  // namespace kw::platform
