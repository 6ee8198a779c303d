/*
 * Checks RegistryAccess, which reads registry locations as directory trees: a configuration file
 * in the module directory maps each root key name to a directory, subdirectories become subkeys,
 * and other entries become "name=value" items. Each lookup goes through a fresh RegistryAccess
 * made by Values. Failures are checked by the type, message and joined stack trace of the
 * exception thrown. The error-code and errno mappers are checked on their own through the fixture.
 */
#include "monitoring/RegistryAccess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "serialization/AttributeList.h"
#include "serialization/ParserFactory.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {

// Reaches the private error mappers.
class RegistryAccessTest : public testing::Test {
 protected:
  // Test bodies are subclasses of this fixture and friendship is not inherited, so these static
  // forwarders make the private calls for them.
  static void CheckError(long code) { RegistryAccess::CheckError(code); }
  static void CheckSystemError(int error) { RegistryAccess::CheckSystemError(error); }
};

namespace {
using namespace kw::test;
namespace fs = std::filesystem;

std::vector<std::string> Texts(const List<NewString>& items) {
  std::vector<std::string> texts;
  for (const NewString& item : items) texts.emplace_back(item.Data(), static_cast<size_t>(item.Length()));
  return texts;
}

// A module directory whose registry configuration maps HKEY_LOCAL_MACHINE
// to a tree of its own.
class RegistryTree {
 public:
  // home_ is the module directory holding the configuration, and tree_ is a separate directory
  // that HKEY_LOCAL_MACHINE is mapped to; the mapping is written with the SERIALIZE parser.
  RegistryTree() : home_(true) {
    fs::create_directories(tree_.Path());
    AttributeList roots;
    roots.Add(String("HKEY_LOCAL_MACHINE"), String(tree_.Path().c_str()));
    const String text = ParserFactory::Instance().GetParser(String("SERIALIZE"))->WriteAttributeList(roots);
    home_.Write("KestrelwardRegistryConfig.kwl", StdText(text));
  }
  const fs::path& Path() const { return tree_.Path(); }
  void Write(const std::string& name, const std::string& data) const { tree_.Write(name, data); }
  const TemporaryDirectory& Home() const { return home_; }

 private:
  TemporaryDirectory home_;
  TemporaryDirectory tree_;
};

std::vector<std::string> Values(const std::string& location) {
  RegistryAccess registry;
  return Texts(registry.GetValues(NewString(location.c_str())));
}

// Returns the stack trace joined with "," and sets *type to the outer exception's type; on success
// it returns "no exception" and leaves *type as it was.
std::string FailureOf(const std::string& location, std::string* type) {
  try {
    Values(location);
  } catch (const Exception& failure) {
    *type = StdText(failure.GetType());
    return StdText(failure.StackTrace(String(",")));
  }
  return "no exception";
}

TEST_F(RegistryAccessTest, CheckErrorTable) {
  struct Case {
    long code;
    const char* type;
    const char* message;
  } cases[] = {
      {234, "Memory Exception", "Buffer too small"},
      {5, "IOException", "Access denied"},
      {2, "ItemNotFoundException", "Item Not Found"},
      {259, "IndexOutOfBoundsException", "No more items"},
      {87, "IOException", "Unspecified windows error. Windows returns: '87'"},
  };
  // Code 0 means success and throws nothing.
  EXPECT_NO_THROW(CheckError(0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    try {
      CheckError(c.code);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& failure) {
      EXPECT_EQ(StdText(failure.GetType()), c.type);
      EXPECT_EQ(StdText(failure.GetMessage()), c.message);
    }
  }
}

TEST_F(RegistryAccessTest, SystemErrorsMapToTheTableKeepingOthersApart) {
  struct Case {
    int error;
    const char* message;
  } cases[] = {
      {ENOENT, "Item Not Found"},
      {ENOTDIR, "Item Not Found"},
      {EACCES, "Access denied"},
      {EPERM, "Access denied"},
      // EIO is 5 like the access code, but is no access failure.
      {EIO, "Unspecified windows error. Windows returns: '5'"},
      {ELOOP, "Unspecified windows error. Windows returns: '40'"},
  };
  // errno 0 means success and throws nothing; codes outside the table keep their raw number in the
  // message, as ELOOP's '40' shows.
  EXPECT_NO_THROW(CheckSystemError(0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    try {
      CheckSystemError(c.error);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& failure) {
      EXPECT_EQ(StdText(failure.GetMessage()), c.message);
    }
  }
}

TEST_F(RegistryAccessTest, SubkeysSortedThenOneItemPerValue) {
  RegistryTree tree;
  const fs::path key = tree.Path() / "Software" / "Run";
  fs::create_directories(key / "zeta");
  fs::create_directories(key / "Alpha");
  fs::create_directories(key / "beta");
  tree.Write("Software/Run/agent", "/usr/bin/agent --daemon");
  tree.Write("Software/Run/PATHS", "/bin;/usr/bin;/opt/bin");
  tree.Write("Software/Run/empty", "");
  tree.Write("Software/Run/zeroed", std::string("text\0rest", 9));
  fs::create_symlink("/usr/lib/target", key / "link");
  fs::create_symlink(tree.Path() / "Software", key / "dirlink");  // a value, not a subkey
  // Reading a FIFO that has no writer blocks, so the listing must skip it rather than open it.
  ASSERT_EQ(::mkfifo((key / "fifo").c_str(), 0600), 0);           // neither: must not hang

  // Subkeys come first, then values, each group in byte order, so "PATHS" sorts before "agent". An
  // empty value is the bare name, and a value containing a NUL is cut there. A symbolic link, even
  // one to a directory, is a value whose text is its target. The FIFO yields no item.
  const std::vector<std::string> expected = {"Alpha", "beta", "zeta",
                                             "PATHS=/bin;/usr/bin;/opt/bin", "agent=/usr/bin/agent --daemon",
                                             "dirlink=" + (tree.Path() / "Software").string(), "empty",
                                             "link=/usr/lib/target", "zeroed=text"};
  EXPECT_EQ(Values("HKEY_LOCAL_MACHINE\\Software\\Run"), expected);
  // Empty components are ignored.
  EXPECT_EQ(Values("HKEY_LOCAL_MACHINE\\\\Software\\Run\\"), expected);
}

TEST_F(RegistryAccessTest, KeyWithoutSubkeysOrValuesIsEmpty) {
  RegistryTree tree;
  fs::create_directories(tree.Path() / "Empty");
  // An existing key with nothing in it gives an empty list, not an error.
  EXPECT_TRUE(Values("HKEY_LOCAL_MACHINE\\Empty").empty());
  // The root itself.
  EXPECT_EQ(Values("HKEY_LOCAL_MACHINE\\"), (std::vector<std::string>{"Empty"}));
}

TEST_F(RegistryAccessTest, LargeValueIsCutAt64KiB) {
  RegistryTree tree;
  // 70000 bytes are cut to 64 * 1024 = 65536 without error.
  tree.Write("big", std::string(70000, 'x'));
  const std::vector<std::string> values = Values("HKEY_LOCAL_MACHINE\\");
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0], "big=" + std::string(64 * 1024, 'x'));
}

// A root with no path is not initialized; unknown root names, letter case included, are not
// supported; a missing path or a path to a file cannot be opened. Each failure is wrapped in an
// outer error naming the location.
TEST_F(RegistryAccessTest, LocationAndRootFailures) {
  RegistryTree tree;
  tree.Write("file", "data");
  struct Case {
    const char* location;
    const char* type;
    const char* contains;
  } cases[] = {
      {"HKEY_LOCAL_MACHINE", "Exception", "Location not initialized while attempting to OpenRegistry."},
      {"HKEY_CURRENT_CONFIG\\Software", "Exception", "The root key specified 'HKEY_CURRENT_CONFIG' is not supported."},
      {"hkey_local_machine\\x", "Exception", "The root key specified 'hkey_local_machine' is not supported."},
      {"HKEY_LOCAL_MACHINE\\missing", "Exception", "Unable to open registry path 'HKEY_LOCAL_MACHINE\\missing'."},
      {"HKEY_LOCAL_MACHINE\\file", "Exception", "Unable to open registry path 'HKEY_LOCAL_MACHINE\\file'."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    std::string type;
    const std::string trace = FailureOf(c.location, &type);
    EXPECT_EQ(type, c.type);
    EXPECT_NE(trace.find(std::string("Error encountered while attempting to list subkeys in location '") + c.location),
              std::string::npos)
        << trace;
    EXPECT_NE(trace.find(c.contains), std::string::npos) << trace;
  }
  std::string type;
  // The trace lists each cause as its type, "  -  " and its message, so the inner exception types
  // can be found in it.
  EXPECT_NE(FailureOf("HKEY_CURRENT_CONFIG\\Software", &type).find("NotImplementedException  -  "), std::string::npos);
  EXPECT_NE(FailureOf("HKEY_LOCAL_MACHINE", &type).find("NotInitializedException  -  "), std::string::npos);
}

TEST_F(RegistryAccessTest, UnreadableConfigurationIsAnIOExceptionNamingIt) {
  RegistryTree tree;
  // Text that the parser cannot read makes the lookup fail with an IOException that names the
  // configuration file.
  tree.Home().Write("KestrelwardRegistryConfig.kwl", "12-not serialized");
  std::string type;
  const std::string trace = FailureOf("HKEY_LOCAL_MACHINE\\", &type);
  EXPECT_NE(trace.find("IOException  -  Could not read the registry configuration '"), std::string::npos) << trace;
  EXPECT_NE(trace.find("KestrelwardRegistryConfig.kwl"), std::string::npos) << trace;
}

TEST_F(RegistryAccessTest, CurrentUserDefaultsToHome) {
  // With no configuration file, HKEY_CURRENT_USER falls back to the directory in HOME.
  TemporaryDirectory moduleDirectory(true);  // no configuration file
  TemporaryDirectory home;
  fs::create_directories(home.Path() / "Settings");
  const char* old = std::getenv("HOME");
  const std::string saved = old == nullptr ? "" : old;
  setenv("HOME", home.Path().c_str(), 1);
  const std::vector<std::string> values = Values("HKEY_CURRENT_USER\\");
  // HOME is restored before the check, so later tests see the original value.
  if (old == nullptr) unsetenv("HOME"); else setenv("HOME", saved.c_str(), 1);
  EXPECT_EQ(values, (std::vector<std::string>{"Settings"}));
}

TEST_F(RegistryAccessTest, SmokeDefaultMachineRoot) {
  TemporaryDirectory moduleDirectory(true);
  const std::vector<std::string> values = Values("HKEY_LOCAL_MACHINE\\");
  // With no configuration, the default machine root lists "etc" among its subkeys on the host
  // running the test.
  EXPECT_NE(std::find(values.begin(), values.end(), "etc"), values.end());
}

}  // namespace
}  // namespace kw
