/*
 * Tests Path, which splits a backslash-separated text into key=value components. A piece without
 * "=" gets the key "ou", and an empty text has no components. Append and Prepend add another
 * path's pieces at the end or the front, and the path keeps its name. InsertNext throws
 * NotImplementedException.
 */
#include "serialization/Path.h"

#include <gtest/gtest.h>

#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(PathTest, ParsesAndPrints) {
  struct Case {
    const char* text;
    const char* printed;
    int components;
  };
  // Each case gives the source text, the printed form and the number of components.
  const Case cases[] = {
      {"", "", 0},
      {"a\\b", "ou=a\\ou=b", 2},
      {"cn=x\\y", "cn=x\\ou=y", 2},
      {"cn=x=y", "cn=x=y", 1},
      {"a\\\\b", "ou=a\\ou\\ou=b", 3},  // an empty piece is an empty component
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Path path(c.text);
    EXPECT_EQ(path.Count(), c.components);
    EXPECT_EQ(path.ToString(), c.printed);
  }
}

TEST(PathTest, ComponentsInOrder) {
  const Path path("cn=x\\y");
  // GetComponent returns each component as an Attribute, in the order of the text.
  EXPECT_EQ(path.GetComponent(0), Attribute("cn", "x"));
  EXPECT_EQ(path.GetComponent(1), Attribute("ou", "y"));
}

TEST(PathTest, AppendAndPrepend) {
  Path appended("x\\y");
  appended.Append("a\\b");
  EXPECT_EQ(appended.ToString(), "ou=x\\ou=y\\ou=a\\ou=b");
  Path prepended("x\\y");
  prepended.SetName("kept");
  prepended.Prepend("a\\b");
  EXPECT_EQ(prepended.ToString(), "ou=a\\ou=b\\ou=x\\ou=y");
  EXPECT_EQ(prepended.GetName(), "kept");
  // A copy prints the same components as the original.
  Path copy(prepended);
  EXPECT_EQ(copy.ToString(), prepended.ToString());
}

TEST(PathTest, InsertNextIsNotImplemented) {
  Path path;
  EXPECT_EQ(FailureOf<NotImplementedException>([&] { path.InsertNext("a", "\\"); }),
            "NotImplementedException  -  Path::InsertNext(String& subPath, String& separator) not "
            "implemented.");
}

}  // namespace
}  // namespace kw
