#pragma once

// The module directory: where the library keeps every file of its own (the
// ".kwl" configuration, log and data files).

#include <string>

namespace kw::platform {

// The directory of the shared library's own file, with its trailing "/".
// When the environment variable KESTRELWARD_HOME is set and not empty, its
// value replaces it (with a "/" added when it lacks one). Read afresh on
// every call, so a test may change the variable between calls. Any thread.
std::string ModuleDirectory();

// The full path of the shared library's own file; empty when the system
// cannot tell.
std::string ModulePath();

}  // namespace kw::platform
