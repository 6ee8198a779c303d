/*
 * Checks PasswordFile, whose ParseUserNames takes the text before the first colon of each line as
 * a user name, in file order. ReadUserNames does the same for etc/passwd under the platform host
 * root.
 */
#include "host/PasswordFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "platform/HostRoot.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {
using namespace kw::test;

// Copies each name with its explicit length, so a zero byte inside a name survives the comparison.
std::vector<std::string> Texts(const List<NewString>& names) {
  std::vector<std::string> texts;
  for (const NewString& name : names) texts.emplace_back(name.Data(), static_cast<size_t>(name.Length()));
  return texts;
}

TEST(PasswordFileTest, NamesAreTheTextBeforeTheFirstColonInFileOrder) {
  // Lines with no colon or with an empty name give no name, while a last line without a newline
  // still gives one. The name ends at the colon, so a trailing carriage return never reaches it.
  struct Case {
    const char* label;
    std::string text;
    std::vector<std::string> names;
  } cases[] = {
      {"captured", "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1::/usr/sbin:/usr/sbin/nologin\n", {"root", "daemon"}},
      {"no final newline", "root:x:0:0\nzed:x", {"root", "zed"}},
      {"lines without colon or name", "plain line\n:x:1:1\n\nbin:x:2\n", {"bin"}},
      {"zero byte inside a line", std::string("a\0b:x\nc:x\n", 11), {std::string("a\0b", 3), "c"}},
      {"carriage return kept in no name", "x:1\r\n", {"x"}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Texts(PasswordFile::ParseUserNames(c.text)), c.names);
  }
}

TEST(PasswordFileTest, ReadsEtcPasswdUnderTheHostRoot) {
  TemporaryDirectory root;
  std::filesystem::create_directories(root.Path() / "etc");
  root.Write("etc/passwd", "alice:x:1000:1000::/home/alice:/bin/sh\nbob:x:1001:1001::/home/bob:/bin/sh\n");
  platform::ScopedHostRoot fixture(root.Path().string());
  EXPECT_EQ(Texts(PasswordFile::ReadUserNames()), (std::vector<std::string>{"alice", "bob"}));
  std::filesystem::remove(root.Path() / "etc" / "passwd");
  // Removing the file under the host root makes the read fail with IOException.
  EXPECT_THROW(PasswordFile::ReadUserNames(), IOException);
}

}  // namespace
}  // namespace kw
