/*
 * Flushes every C stream, then ends with _exit, passing only the status's low byte (256 ends as
 * 0).
 */
#include "platform/ProcessExit.h"

#include <unistd.h>

#include <cstdio>

namespace kw::platform {

void EndProcess(int status) {
  std::fflush(nullptr);
  _exit(status & 0xFF);
}

}  // namespace kw::platform
