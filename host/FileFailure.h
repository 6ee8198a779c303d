#pragma once

// The library's failure for a file-system call that returned an errno value.

#include "foundation/String.h"

namespace kw {

// Throws FileException "<operation> failed for '<path>': <reason>", the
// reason being the system's description of error.
[[noreturn]] void ThrowFileFailure(const char* operation, const String& path, int error);

}  // namespace kw
