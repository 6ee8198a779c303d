#pragma once

// The message of the Kind exception that action throws, or "(nothing
// thrown)"; another kind of exception escapes and fails the test.
//
//   EXPECT_EQ(ThrownMessage<FileException>([&] { file.Read(1); }), "...");

#include <functional>
#include <string>

#include "foundation/Exception.h"

namespace kw::testing {

template <typename Kind>
std::string ThrownMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const Kind& e) {
    const String message = e.GetMessage();
    return std::string(message.Data() == nullptr ? "" : message.Data(),
                       static_cast<size_t>(message.Length()));
  }
  return "(nothing thrown)";
}

}  // namespace kw::testing
