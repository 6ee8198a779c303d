#include "net/URL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/Exception.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/ThrownMessage.h"

namespace kw {
namespace {

using kw::testing::Bytes;
using kw::testing::ThrownMessage;

TEST(URLTest, ParsesItsParts) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* host;
    unsigned port;
    const char* path;
    const char* directory;
    const char* stem;
    const char* extension;
    const char* rawQuery;
    bool local;
    const char* target;
  } cases[] = {
      {"http://h:8080/a/b.c?k=v", "HTTP", "h", 8080, "a/b.c", "a/", "a/b", "c", "", false,
       "/a/b.c?k=v"},
      {"http://h", "HTTP", "h", 80, "", "", "", "", "", false, "/"},
      {"https://h/x", "HTTPS", "h", 443, "x", "", "x", "", "", false, "/x"},
      {"http://h:port/x", "HTTP", "h", 80, "x", "", "x", "", "", false, "/x"},
      {"ftp://h:21\\x", "FTP", "h", 21, "x", "", "x", "", "", false, "/x"},
      {"x?abc", "", "x", 0, "", "", "", "", "abc", false, "/?abc"},
      {"x?a?k=v", "", "x", 0, "", "", "", "", "a", false, "/?a?k=v"},
      {"FILE:///tmp/a.b.kwl", "FILE", "", 0, "tmp/a.b.kwl", "tmp/", "tmp/a", "b", "", false,
       "/tmp/a.b.kwl"},
      {"/var/lib/log.kwl", "", "", 0, "/var/lib/log.kwl", "/var/lib/", "/var/lib/log", "kwl", "",
       true, "//var/lib/log.kwl"},
      {"", "", "", 0, "", "", "", "", "", false, "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const URL url{String(c.text)};
    EXPECT_EQ(Bytes(url.GetScheme()), c.scheme);
    EXPECT_EQ(Bytes(url.GetHost()), c.host);
    EXPECT_EQ(url.GetPort(), c.port);
    EXPECT_EQ(Bytes(url.GetPath()), c.path);
    EXPECT_EQ(Bytes(url.GetDirectory()), c.directory);
    EXPECT_EQ(Bytes(url.GetStem()), c.stem);
    EXPECT_EQ(Bytes(url.GetExtension()), c.extension);
    EXPECT_EQ(Bytes(url.GetRawQuery()), c.rawQuery);
    EXPECT_EQ(url.IsLocal(), c.local);
    EXPECT_EQ(Bytes(url.GetRequestTarget()), c.target);
  }
}

TEST(URLTest, ToStringRebuildsTheText) {
  EXPECT_EQ(Bytes(URL(String("http://h:8080/a/b.c?k=v")).ToString()), "HTTP://h:8080/a/b.c?k=v");
  EXPECT_EQ(Bytes(URL(String("file:///tmp/x")).ToString()), "FILE:///tmp/x");
  EXPECT_EQ(Bytes(URL(String("/tmp/x")).ToString()), "//tmp/x");
}

TEST(URLTest, SchemeTests) {
  EXPECT_TRUE(URL(String("https://h")).IsHTTP());
  EXPECT_TRUE(URL(String("exec://h")).IsExec());
  EXPECT_TRUE(URL(String("localdir://h")).IsLocalDir());
  EXPECT_TRUE(URL(String("network://h")).IsNetwork());
  EXPECT_FALSE(URL(String("file://h")).IsHTTP());
  URL url;
  url.SetScheme(String("http"));
  EXPECT_EQ(Bytes(url.GetScheme()), "HTTP");
}

TEST(URLTest, CopiesExpandTheDirectoryAndDropStemAndExtension) {
  setenv("KW_URL_TEST_DIR", "expanded", 1);
  const URL url(String("/%KW_URL_TEST_DIR%/a.b"));
  EXPECT_EQ(Bytes(url.GetDirectory()), "/expanded/");
  const URL copy(url);
  EXPECT_EQ(Bytes(copy.GetDirectory()), "/expanded/");
  EXPECT_EQ(Bytes(copy.GetPath()), "/%KW_URL_TEST_DIR%/a.b");
  EXPECT_EQ(Bytes(copy.GetStem()), "");
  EXPECT_EQ(Bytes(copy.GetExtension()), "");
  unsetenv("KW_URL_TEST_DIR");
  EXPECT_EQ(ThrownMessage<ItemNotFoundException>([&] { url.GetDirectory(); }),
            "String KW_URL_TEST_DIR was not found in the environment.");
  // One "%" or three are no reference.
  EXPECT_EQ(Bytes(URL(String("/a%b/c")).GetDirectory()), "/a%b/");
  EXPECT_EQ(Bytes(URL(String("/%a%b%/c")).GetDirectory()), "/%a%b%/");
}

}  // namespace
}  // namespace kw
