/*
 * Checks SplitCommandLine against a table of lines and their expected argument lists. Whitespace
 * separates arguments, double quotes group text, and backslashes are literal except before a
 * quote. An unterminated quote runs to the end of the line, and a blank line gives no arguments.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

namespace kw::platform {
namespace {

TEST(CommandLineTest, SplitsAsTheWindowsRuntimeDoes) {
  struct Case {
    const char* line;
    std::vector<std::string> arguments;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"/bin/echo", {"/bin/echo"}},
      {"  /bin/echo   a\tb  ", {"/bin/echo", "a", "b"}},
      {R"(/bin/echo "a b" c)", {"/bin/echo", "a b", "c"}},
      {R"("/opt/my tools/run" x)", {"/opt/my tools/run", "x"}},
      {R"("/opt/my tools/"run x)", {"/opt/my tools/run", "x"}},
      {R"(/opt/my" "tools/run x)", {"/opt/my tools/run", "x"}},
      {R"("C:\dir\"prog.exe a)", {"C:\\dir\\prog.exe", "a"}},
      {R"("unterminated program)", {"unterminated program"}},
      {R"(prog a"b c"d)", {"prog", "ab cd"}},
      {R"(prog "")", {"prog", ""}},
      {R"(prog \"a\")", {"prog", "\"a\""}},
      {R"(prog a\\"b c")", {"prog", "a\\b c"}},
      {R"(prog a\\\"b)", {"prog", "a\\\"b"}},
      {R"(prog a\b\\c)", {"prog", "a\\b\\\\c"}},
      {R"(prog "a""b")", {"prog", "a\"b"}},
      {R"(prog "unterminated arg)", {"prog", "unterminated arg"}},
      {R"(C:\dir\prog.exe a)", {"C:\\dir\\prog.exe", "a"}},
  };
  // Two worked cases: in `prog a\\"b c"` the two backslashes before the quote become one and the
  // quote opens a group, giving `a\b c`; in `prog a\\\"b` three backslashes give one backslash and
  // a literal quote. The first argument is different: in `"C:\dir\"prog.exe` the backslash before
  // the quote stays literal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SplitCommandLine(c.line), c.arguments);
  }
}

}  // namespace
}  // namespace kw::platform
