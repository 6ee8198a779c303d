#pragma once

// The root under which every reader of host state (/proc, /etc, utmp, the
// watched folders) opens its files. Default "/": the live host. Another root
// watches a container's file system, a mounted image, or a test fixture.
//
//   ScopedHostRoot fixture(tempDir);           // tests: readers see tempDir
//   std::string path = HostPath("/proc/meminfo");  // tempDir + "/proc/meminfo"
//
// The setting is process-wide; set it before readers run (the agent does so
// at start, tests through ScopedHostRoot). Reading it is thread-safe.

#include <string>
#include <string_view>

namespace kw::platform {

// The current host root, always ending without "/" unless it is "/" itself.
std::string HostRoot();

// Sets the host root; an empty text means "/".
void SetHostRoot(std::string_view root);

// An absolute host path ("/proc/1/exe") under the current host root.
std::string HostPath(std::string_view absolutePath);

// Sets the host root for a scope; the destructor restores the previous one.
class ScopedHostRoot {
 public:
  explicit ScopedHostRoot(std::string_view root);
  ~ScopedHostRoot();
  ScopedHostRoot(const ScopedHostRoot&) = delete;
  ScopedHostRoot& operator=(const ScopedHostRoot&) = delete;

 private:
  std::string previous_;
};

}  // namespace kw::platform
