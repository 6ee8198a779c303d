/*
 * Splits log lines at their first three commas, and reads a file one line at a time. A line longer
 * than kLongestLine bytes is still read through its newline, but its text is dropped, so memory
 * stays bounded.
 */
#include "agent/LogLineReader.h"

#include <cstdlib>

namespace kw::agent {

// The time must be 1 to 18 digits and the thread at least one digit. The host may be empty, and
// the text keeps any further commas.
bool ParseLogLine(const std::string& line, LogLine* parsed) {
  const size_t hostStart = line.find(',');
  if (hostStart == std::string::npos || hostStart == 0) return false;
  const size_t threadStart = line.find(',', hostStart + 1);
  if (threadStart == std::string::npos) return false;
  const size_t textStart = line.find(',', threadStart + 1);
  if (textStart == std::string::npos || textStart == threadStart + 1) return false;
  for (size_t i = 0; i < hostStart; ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
  }
  for (size_t i = threadStart + 1; i < textStart; ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
  }
  // Eighteen digits stay below 10^18, which fits int64_t, so strtoll cannot overflow here.
  if (hostStart > 18) return false;
  parsed->time = std::strtoll(line.c_str(), nullptr, 10);
  parsed->host = line.substr(hostStart + 1, threadStart - hostStart - 1);
  parsed->thread = line.substr(threadStart + 1, textStart - threadStart - 1);
  parsed->text = line.substr(textStart + 1);
  return true;
}

LogLineReader::~LogLineReader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool LogLineReader::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "rb");
  return file_ != nullptr;
}

bool LogLineReader::Next(std::string* line, bool* tooLong) {
  line->clear();
  *tooLong = false;
  if (file_ == nullptr) return false;
  int c;
  bool any = false;
  while ((c = getc_unlocked(file_)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (*tooLong) continue;
    // Past 4 << 20 bytes (4 MiB), the text is dropped and its buffer freed. Reading then only
    // consumes bytes up to the newline.
    if (line->size() == kLongestLine) {
      *tooLong = true;
      line->clear();
      line->shrink_to_fit();
      continue;
    }
    line->push_back(static_cast<char>(c));
  }
  // A last line without '\n' is still returned; only a read of no bytes at all returns false.
  if (!any) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

}  // namespace kw::agent
