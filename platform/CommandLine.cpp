/*
 * Splits a command line by skipping blanks, reading the first word with the program rules and then
 * each further word with the argument rules. Each reader stops at the first blank outside quotes,
 * and the loop skips runs of blanks between words.
 */
#include "platform/CommandLine.h"

#include <string_view>

namespace kw::platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

size_t SkipBlanks(std::string_view line, size_t at) {
  while (at < line.size() && IsBlank(line[at])) ++at;
  return at;
}

// The program name: double quotes group (and are removed) with no escapes, so
// a backslash is a plain character; it ends at a blank outside quotes.
size_t ReadProgram(std::string_view line, size_t at, std::string& program) {
  bool quoted = false;
  for (; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '"') {
      quoted = !quoted;
    } else if (IsBlank(c) && !quoted) {
      break;
    } else {
      program.push_back(c);
    }
  }
  return at;
}

size_t ReadArgument(std::string_view line, size_t at, std::string& argument) {
  bool quoted = false;
  while (at < line.size()) {
    const char c = line[at];
    if (IsBlank(c) && !quoted) break;
    if (c == '\\') {
      size_t slashes = 0;
      while (at < line.size() && line[at] == '\\') ++slashes, ++at;
      if (at < line.size() && line[at] == '"') {
        argument.append(slashes / 2, '\\');
        if (slashes % 2 == 1) {
          argument.push_back('"');
          ++at;
        }
      } else {
        argument.append(slashes, '\\');
      }
      // For an even run the quote is not consumed, and the next pass handles it as a grouping
      // quote.
      continue;
    }
    if (c == '"') {
      // Inside quotes, "" gives one literal quote and the text stays quoted.
      if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
        argument.push_back('"');
        at += 2;
      } else {
        quoted = !quoted;
        ++at;
      }
      continue;
    }
    argument.push_back(c);
    ++at;
  }
  return at;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> arguments;
  size_t at = SkipBlanks(line, 0);
  // An empty or all-blank line gives an empty list; a lone "" after the program still gives one
  // empty argument.
  if (at == line.size()) return arguments;
  arguments.emplace_back();
  at = ReadProgram(line, at, arguments.back());
  for (at = SkipBlanks(line, at); at < line.size(); at = SkipBlanks(line, at)) {
    arguments.emplace_back();
    at = ReadArgument(line, at, arguments.back());
  }
  return arguments;
}

}  // namespace kw::platform
