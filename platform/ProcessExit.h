#pragma once

// Ends the process at once with status (the stand-in for ExitProcess): the
// C streams are flushed, then the process ends without running static
// destructors or exit handlers, which other threads may still depend on.

namespace kw::platform {

[[noreturn]] void EndProcess(int status);

}  // namespace kw::platform
