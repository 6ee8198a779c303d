/*
 * Checks how URL splits text into scheme, host, port, path pieces and query, and how it writes
 * those parts back out. Each case builds a URL from a String and compares its getters, through
 * StdText, with std::string expectations, so an empty expectation means an empty part. The
 * round-trip test parses the ToString output a second time and requires every part to match,
 * malformed texts included. The last test changes the process environment with setenv and
 * unsetenv, because GetDirectory expands %NAME% references each time it is called.
 */
#include "net/URL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/Exception.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {


// The rows pin these rules: the scheme is upper-cased. A port that is not plain digits or is above
// 65535 falls back to the scheme default: 80 for HTTP, 443 for HTTPS, 0 with no scheme. Ports 0
// and 65535 are kept. A backslash after the port starts the path. A text without a scheme is
// local, and its request target is "/" plus the path.
TEST(URLTest, ParsesItsParts) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* host;
    unsigned port;
    const char* path;
    const char* directory;
    // The stem ends at the first dot after the directory, and the extension runs from there to the
    // next dot, so "tmp/a.b.kwl" gives stem "tmp/a" and extension "b".
    const char* stem;
    const char* extension;
    // The raw query is the text after the first "?" only while it holds no "=". In "x?a?k=v" it is
    // "a", the "k=v" after the second "?" goes to the pairs, and the target keeps the whole text.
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
      {"x?k=v", "", "x", 0, "", "", "", "", "", false, "/?k=v"},
      {"http://h:99999/x", "HTTP", "h", 80, "x", "", "x", "", "", false, "/x"},
      {"http://h:-1/x", "HTTP", "h", 80, "x", "", "x", "", "", false, "/x"},
      {"http://h:+81/x", "HTTP", "h", 80, "x", "", "x", "", "", false, "/x"},
      {"http://h:123456/x", "HTTP", "h", 80, "x", "", "x", "", "", false, "/x"},
      {"http://h:65535/x", "HTTP", "h", 65535, "x", "", "x", "", "", false, "/x"},
      {"http://h:0/x", "HTTP", "h", 0, "x", "", "x", "", "", false, "/x"},
      {"http://h/p?b=2&a=1&a=3", "HTTP", "h", 80, "p", "", "p", "", "", false, "/p?b=2&a=1&a=3"},
      {"FILE:///tmp/a.b.kwl", "FILE", "", 0, "tmp/a.b.kwl", "tmp/", "tmp/a", "b", "", false,
       "/tmp/a.b.kwl"},
      {"/var/lib/log.kwl", "", "", 0, "/var/lib/log.kwl", "/var/lib/", "/var/lib/log", "kwl", "",
       true, "//var/lib/log.kwl"},
      {"", "", "", 0, "", "", "", "", "", false, "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Braces rather than parentheses, so the line declares an object and is not read as a function
    // declaration taking a String.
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

TEST(URLTest, QueryPairsReadAndWriteTheQueryStringForm) {
  // "k=v" becomes one name/value pair.
  const AttributeList pairs = URL(String("http://h:8080/a/b.c?k=v")).GetQueryPairs();
  ASSERT_EQ(pairs.Count(), 1);
  EXPECT_EQ(StdText(pairs.Get(0).GetName()), "k");
  EXPECT_EQ(StdText(pairs.Get(0).GetValue()), "v");
  // "abc" has no "=", so it stays in the raw query and yields no pairs.
  EXPECT_EQ(URL(String("x?abc")).GetQueryPairs().Count(), 0);

  URL url(String("http://h/p?b=2&a=1"));
  AttributeList replacement;
  replacement.Add(String("name"), String("a b&c"));
  // The new list replaces both old pairs, b and a, rather than adding to them.
  url.SetQueryPairs(replacement);
  // The written value is percent-encoded, space as %20 and "&" as %26, so the "&" is not read as a
  // pair separator; Find on the reparsed pairs gets the plain text back.
  EXPECT_EQ(StdText(url.GetRequestTarget()), "/p?name=a%20b%26c");
  EXPECT_EQ(StdText(url.GetQueryPairs().Find(String("name")).GetValue()), "a b&c");
}

TEST(URLTest, WrittenFormsReadBackToTheSameParts) {
  // Repeated "?", a backslash, a second "://" and empty parts are included. Only the reparsed
  // parts must agree; the written text need not equal the input.
  const char* texts[] = {
      "http://h:8080/a/b.c?k=v",
      "http://h/p???a=b",
      "http://h/p??a=b?c=d",
      "http://h/p?a=1?",
      "http://h/p?a?b?c",
      "http://h/p?r?a=1&a=2",
      "http://h:0/p",
      "https://h:0",
      "http://h",
      "ftp://h:21\\x/y.z",
      "x?abc",
      "x:7/y",
      "a://b://c",
      "http://h//a/b/",
      "gopher://h:0/x",
      "http://h?k=v",
      "://",
      "http://",
      ":",
      "?",
      "h:",
      "%%%",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const URL first{String(text)};
    const URL again{first.ToString()};
    EXPECT_EQ(StdText(again.GetScheme()), StdText(first.GetScheme()));
    EXPECT_EQ(StdText(again.GetHost()), StdText(first.GetHost()));
    EXPECT_EQ(again.GetPort(), first.GetPort());
    EXPECT_EQ(StdText(again.GetDirectory()), StdText(first.GetDirectory()));
    EXPECT_EQ(StdText(again.GetPath()), StdText(first.GetPath()));
    EXPECT_EQ(StdText(again.GetRawQuery()), StdText(first.GetRawQuery()));
    EXPECT_EQ(StdText(again.GetRequestTarget()), StdText(first.GetRequestTarget()));
    EXPECT_EQ(StdText(again.ToString()), StdText(first.ToString()));
  }
}

TEST(URLTest, OddTextsParse) {
  // A 64 KiB run of separators must still parse, print and give a directory without throwing.
  const std::string slashes(64 * 1024, '/');
  for (const std::string& text : {std::string("://"), std::string("http://"), std::string(":"),
                                  std::string("?"), std::string("h:"), std::string("%%%"), slashes}) {
    SCOPED_TRACE(text.substr(0, 10));
    const URL url{String(text.c_str())};
    EXPECT_NO_THROW(url.ToString());
    EXPECT_NO_THROW(url.GetDirectory());
  }
}

TEST(URLTest, ToStringRebuildsTheText) {
  EXPECT_EQ(StdText(URL(String("http://h:8080/a/b.c?k=v")).ToString()), "HTTP://h:8080/a/b.c?k=v");
  EXPECT_EQ(StdText(URL(String("file:///tmp/x")).ToString()), "FILE:///tmp/x");
  // A local path is written with the same leading "//" as its request target.
  EXPECT_EQ(StdText(URL(String("/tmp/x")).ToString()), "//tmp/x");
  // A port 0 where the scheme has another default is written out.
  EXPECT_EQ(StdText(URL(String("http://h:0/p")).ToString()), "HTTP://h:0/p");
  // When no port is given, none is written.
  EXPECT_EQ(StdText(URL(String("gopher://h/p")).ToString()), "GOPHER://h/p");
  // Pairs holding "?" after an empty raw query keep their "?".
  EXPECT_EQ(StdText(URL(String("http://h/p???a=b")).GetRequestTarget()), "/p???a=b");
}

TEST(URLTest, SchemeTests) {
  // HTTPS counts as HTTP as well.
  EXPECT_TRUE(URL(String("https://h")).IsHTTP());
  EXPECT_TRUE(URL(String("exec://h")).IsExec());
  EXPECT_TRUE(URL(String("localdir://h")).IsLocalDir());
  EXPECT_TRUE(URL(String("network://h")).IsNetwork());
  EXPECT_FALSE(URL(String("file://h")).IsHTTP());
  // A default-built URL takes a scheme later, and SetScheme upper-cases it just as parsing does.
  URL url;
  url.SetScheme(String("http"));
  EXPECT_EQ(StdText(url.GetScheme()), "HTTP");
}

TEST(URLTest, CopiesExpandTheDirectoryAndDropStemAndExtension) {
  setenv("KW_URL_TEST_DIR", "expanded", 1);
  // The name between the two "%" signs is looked up in the environment when the directory is read.
  const URL url(String("/%KW_URL_TEST_DIR%/a.b"));
  EXPECT_EQ(StdText(url.GetDirectory()), "/expanded/");
  // The copy keeps the path text as written but leaves stem and extension empty.
  const URL copy(url);
  EXPECT_EQ(StdText(copy.GetDirectory()), "/expanded/");
  EXPECT_EQ(StdText(copy.GetPath()), "/%KW_URL_TEST_DIR%/a.b");
  EXPECT_EQ(StdText(copy.GetStem()), "");
  EXPECT_EQ(StdText(copy.GetExtension()), "");
  unsetenv("KW_URL_TEST_DIR");
  // The same object read successfully at the top now throws, so the expansion is redone on every
  // read rather than kept from construction.
  EXPECT_EQ(FailureOf<ItemNotFoundException>([&] { url.GetDirectory(); }),
            "ItemNotFoundException  -  String KW_URL_TEST_DIR was not found in the environment.");
  // A copy never throws: it keeps the reference, and reading it fails.
  const URL unexpanded(url);
  EXPECT_EQ(StdText(unexpanded.GetPath()), "/%KW_URL_TEST_DIR%/a.b");
  EXPECT_THROW(unexpanded.GetDirectory(), ItemNotFoundException);
  setenv("KW_URL_TEST_DIR", "later", 1);
  // The copy made while the variable was unset reads the value set afterwards.
  EXPECT_EQ(StdText(unexpanded.GetDirectory()), "/later/");
  unsetenv("KW_URL_TEST_DIR");
  // Percent-escapes in an HTTP path are two "%" signs too.
  const URL escaped(String("http://h/a%20b%20c/d"));
  URL assigned;
  EXPECT_NO_THROW(assigned = escaped);
  EXPECT_EQ(StdText(assigned.GetPath()), "a%20b%20c/d");
  // The assignment itself does not throw; only reading the directory fails, because the
  // environment holds no variable of that name.
  EXPECT_THROW(assigned.GetDirectory(), ItemNotFoundException);
  // One "%" or three are no reference.
  EXPECT_EQ(StdText(URL(String("/a%b/c")).GetDirectory()), "/a%b/");
  EXPECT_EQ(StdText(URL(String("/%a%b%/c")).GetDirectory()), "/%a%b%/");
}

}  // namespace
}  // namespace kw
