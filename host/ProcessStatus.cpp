/*
 * Finds the first line of a process status text that begins with "Uid:" and reads the first
 * decimal after it, the real uid, as an optional 32-bit value.
 */
#include "host/ProcessStatus.h"

namespace kw {
namespace {

std::optional<uint32_t> DecimalAt(std::string_view text, size_t position) {
  while (position < text.size() && (text[position] == ' ' || text[position] == '\t')) ++position;
  uint64_t value = 0;
  size_t digits = 0;
  for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position) {
    value = value * 10 + static_cast<uint64_t>(text[position] - '0');
    // value is at most UINT32_MAX before each step, so the 64-bit product cannot overflow.
    if (value > UINT32_MAX) return std::nullopt;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  // The number must end at whitespace or at the end of the text: "Uid:\t1000\t1000" gives 1000,
  // while "Uid:\t12x" gives nothing.
  if (position < text.size() && text[position] != ' ' && text[position] != '\t' &&
      text[position] != '\n')
    return std::nullopt;
  return static_cast<uint32_t>(value);
}

}  // namespace

std::optional<uint32_t> ProcessStatus::RealUid(std::string_view statusText) {
  constexpr std::string_view kKey = "Uid:";
  size_t line = 0;
  while (line < statusText.size()) {
    const size_t end = statusText.find('\n', line);
    const std::string_view text =
        statusText.substr(line, end == std::string_view::npos ? std::string_view::npos : end - line);
    // Only the first "Uid:" line counts; a bad number there returns nothing without searching
    // further.
    if (text.substr(0, kKey.size()) == kKey) return DecimalAt(text, kKey.size());
    if (end == std::string_view::npos) break;
    line = end + 1;
  }
  return std::nullopt;
}

}  // namespace kw
