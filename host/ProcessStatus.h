#pragma once

// Reads the text of a process's status file (/proc/PID/status).
//
//   std::optional<uint32_t> uid = ProcessStatus::RealUid("Name:\tsh\nUid:\t1000\t1000\t1000\t1000\n");

#include <cstdint>
#include <optional>
#include <string_view>

namespace kw {

class ProcessStatus {
 public:
  // The real user id: the first number of the "Uid:" line. Nothing when the
  // line is missing or its first field is not a decimal number of 32 bits.
  static std::optional<uint32_t> RealUid(std::string_view statusText);
};

}  // namespace kw
