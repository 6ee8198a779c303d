#pragma once

// The retry of a system call that a signal interrupted.
//
//   const ssize_t got = RetryOnInterrupt([&] { return read(descriptor, bytes, count); });

#include <cerrno>

namespace kw::platform {

// Calls call until it does not fail with EINTR (a negative result with errno
// EINTR) and returns its last result; errno is then as that call left it.
template <typename Call>
auto RetryOnInterrupt(Call call) -> decltype(call()) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace kw::platform
