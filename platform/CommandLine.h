#pragma once

// Splits a Windows-style command line into the argument list of a child
// process, as the Microsoft C runtime does:
// - Blanks and tabs outside double quotes separate arguments.
// - In the first argument (the program), double quotes group (and are
//   removed) and backslashes are plain characters: "C:\my dir"\x.exe is
//   C:\my dir\x.exe.
// - In the other arguments, double quotes group (and are removed); 2n
//   backslashes before a double quote give n backslashes and the quote
//   groups, 2n + 1 give n backslashes and a literal quote; inside quotes a
//   doubled "" gives one literal quote; other backslashes are literal.
//
//   SplitCommandLine(R"(/bin/echo "a b" c\"d)")  ->  {"/bin/echo", "a b", "c\"d"}

#include <string>
#include <string_view>
#include <vector>

namespace kw::platform {

std::vector<std::string> SplitCommandLine(std::string_view line);

}  // namespace kw::platform
