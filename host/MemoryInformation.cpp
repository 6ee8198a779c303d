/*
 * Reads /proc/meminfo from under the host root and picks four kB figures out of it by name,
 * failing with IOException on any field that is missing, malformed or too large. The totals and
 * the utilisation are then worked out from those stored figures without reading the file again.
 */
#include "host/MemoryInformation.h"

#include <algorithm>
#include <string>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "platform/HostRoot.h"
#include "platform/ProcessFiles.h"

namespace kw {
namespace {

// Builds and throws the IOException that every parse failure ends in, naming the field that
// failed.
[[noreturn]] void Fail(const char* what, std::string_view name) {
  TextBuilder message;
  message.Add("Could not read the memory figures: ").Add(what).Add(" '");
  message.Add(name.data(), name.size()).Add("' in /proc/meminfo.");
  throw IOException(message.ToString());
}

// The number after "Name:" on its own line.
uint64_t Field(std::string_view text, std::string_view name) {
  // Scans line by line. A row matches only when it begins with the name and a colon follows at
  // once, so "MemTotal" never matches "SwapTotal" or "MemTotalX".
  size_t line = 0;
  while (line < text.size()) {
    // find gives npos on a last line with no newline, and min clamps it to the end of the text.
    const size_t end = std::min(text.find('\n', line), text.size());
    const std::string_view row = text.substr(line, end - line);
    if (row.size() > name.size() && row.substr(0, name.size()) == name && row[name.size()] == ':') {
      size_t position = name.size() + 1;
      while (position < row.size() && row[position] == ' ') ++position;
      if (position == row.size() || row[position] < '0' || row[position] > '9')
        Fail("no number for", name);
      uint64_t value = 0;
      // Digits stop at the first non-digit, so "MemTotal:   16314500 kB" gives 16314500. The check
      // before each step keeps value * 10 + digit within 64 bits.
      for (; position < row.size() && row[position] >= '0' && row[position] <= '9'; ++position) {
        const uint64_t digit = static_cast<uint64_t>(row[position] - '0');
        if (value > (UINT64_MAX - digit) / 10) Fail("a number beyond 64 bits for", name);
        value = value * 10 + digit;
      }
      // Figures are in kB; one that would not fit in bytes is no sane figure.
      if (value > UINT64_MAX / 1024) Fail("a number beyond 64 bits for", name);
      return value;
    }
    line = end + 1;
  }
  Fail("no field", name);
}

}  // namespace

MemoryInformation MemoryInformation::Parse(std::string_view text) {
  MemoryInformation memory;
  memory.memTotal = Field(text, "MemTotal");
  memory.memAvailable = Field(text, "MemAvailable");
  memory.swapTotal = Field(text, "SwapTotal");
  memory.swapFree = Field(text, "SwapFree");
  return memory;
}

MemoryInformation MemoryInformation::Read() {
  const std::string path = platform::HostPath("/proc/meminfo");
  std::string text;
  const int error = platform::ReadWholeFile(path, &text);
  if (error != 0) {
    TextBuilder message;
    message.Add("Could not read '").Add(path.c_str()).Add("': errno ").AddNumber(error);
    throw IOException(message.ToString());
  }
  return Parse(text);
}

uint64_t MemoryInformation::TotalMegabytes() const {
  // Each figure is below 2^54 KiB (checked by Parse), so the sum fits.
  return (memTotal + swapTotal) / 1024;
}

unsigned MemoryInformation::UtilizationPercent() const {
  // TotalMegabytes rounds down, so total is the sum cut to whole MiB. MemTotal 2048 with SwapTotal
  // 0 and 512 available gives (2048 - 512) * 100 / 2048 = 75. A sum below 1024 KiB gives 0 and the
  // throw.
  const uint64_t total = TotalMegabytes() * 1024;
  if (total == 0) throw IOException(String("The memory total in /proc/meminfo is 0."));
  const uint64_t available = memAvailable + swapFree;
  if (available >= total) return 0;
  // total < 2^55, so the product stays within 64 bits.
  return static_cast<unsigned>((total - available) * 100 / total);
}

}  // namespace kw
