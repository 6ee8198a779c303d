#include "net/URL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/Exception.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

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
    EXPECT_EQ(StdText(url.GetScheme()), c.scheme);
    EXPECT_EQ(StdText(url.GetHost()), c.host);
    EXPECT_EQ(url.GetPort(), c.port);
    EXPECT_EQ(StdText(url.GetPath()), c.path);
    EXPECT_EQ(StdText(url.GetDirectory()), c.directory);
    EXPECT_EQ(StdText(url.GetStem()), c.stem);
    EXPECT_EQ(StdText(url.GetExtension()), c.extension);
    EXPECT_EQ(StdText(url.GetRawQuery()), c.rawQuery);
    EXPECT_EQ(url.IsLocal(), c.local);
    EXPECT_EQ(StdText(url.GetRequestTarget()), c.target);
  }
}

TEST(URLTest, ToStringRebuildsTheText) {
  EXPECT_EQ(StdText(URL(String("http://h:8080/a/b.c?k=v")).ToString()), "HTTP://h:8080/a/b.c?k=v");
  EXPECT_EQ(StdText(URL(String("file:///tmp/x")).ToString()), "FILE:///tmp/x");
  EXPECT_EQ(StdText(URL(String("/tmp/x")).ToString()), "//tmp/x");
}

TEST(URLTest, SchemeTests) {
  EXPECT_TRUE(URL(String("https://h")).IsHTTP());
  EXPECT_TRUE(URL(String("exec://h")).IsExec());
  EXPECT_TRUE(URL(String("localdir://h")).IsLocalDir());
  EXPECT_TRUE(URL(String("network://h")).IsNetwork());
  EXPECT_FALSE(URL(String("file://h")).IsHTTP());
  URL url;
  url.SetScheme(String("http"));
  EXPECT_EQ(StdText(url.GetScheme()), "HTTP");
}

TEST(URLTest, CopiesExpandTheDirectoryAndDropStemAndExtension) {
  setenv("KW_URL_TEST_DIR", "expanded", 1);
  const URL url(String("/%KW_URL_TEST_DIR%/a.b"));
  EXPECT_EQ(StdText(url.GetDirectory()), "/expanded/");
  const URL copy(url);
  EXPECT_EQ(StdText(copy.GetDirectory()), "/expanded/");
  EXPECT_EQ(StdText(copy.GetPath()), "/%KW_URL_TEST_DIR%/a.b");
  EXPECT_EQ(StdText(copy.GetStem()), "");
  EXPECT_EQ(StdText(copy.GetExtension()), "");
  unsetenv("KW_URL_TEST_DIR");
  EXPECT_EQ(FailureOf<ItemNotFoundException>([&] { url.GetDirectory(); }),
            "ItemNotFoundException  -  String KW_URL_TEST_DIR was not found in the environment.");
  // One "%" or three are no reference.
  EXPECT_EQ(StdText(URL(String("/a%b/c")).GetDirectory()), "/a%b/");
  EXPECT_EQ(StdText(URL(String("/%a%b%/c")).GetDirectory()), "/%a%b%/");
}

}  // namespace
}  // namespace kw
