#pragma once

// Reads the library's log files line by line in bounded memory: a line
// longer than the limit is skipped (and told), the rest of the file goes on.
// A log line is "<time>,<host>,<thread>,<text>" ended by "\r\n" or "\n".

#include <cstdint>
#include <cstdio>
#include <string>

namespace kw::agent {

struct LogLine {
  int64_t time = 0;
  std::string host;
  std::string thread;
  std::string text;
};

// Splits one line (without its end); false when it is not a log line.
bool ParseLogLine(const std::string& line, LogLine* parsed);

class LogLineReader {
 public:
  static constexpr size_t kLongestLine = 4 << 20;

  LogLineReader() = default;
  LogLineReader(const LogLineReader&) = delete;
  LogLineReader& operator=(const LogLineReader&) = delete;
  ~LogLineReader();

  // False when the file cannot be opened (a missing log reads as empty).
  bool Open(const std::string& path);
  // The next line without its end in *line; *tooLong when it was over the
  // limit (its text is then empty). False at the end of the file.
  bool Next(std::string* line, bool* tooLong);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace kw::agent
