#pragma once

// File descriptors: the stand-in for Windows handles of pipes and files.
// Every function returns 0 or the errno of the failure and retries EINTR
// itself. Descriptors made here are close-on-exec: a child process receives
// only what it is given explicitly (see ChildProcess).

#include <cstddef>
#include <cstdint>
#include <string>

namespace kw::platform {

// A pipe: descriptors[0] reads, descriptors[1] writes.
int CreatePipe(int descriptors[2]);
// A new descriptor for the same open file; inheritable keeps it open across
// exec.
int DuplicateDescriptor(int descriptor, bool inheritable, int* duplicate);
// Closes descriptor; an interrupted close still counts as closed.
int CloseDescriptor(int descriptor);
// One read of at most count bytes; *done = 0 at the end of the data.
int ReadDescriptor(int descriptor, void* bytes, size_t count, size_t* done);
// Waits until descriptor has data to read or its writers are gone, at most
// timeoutMs milliseconds. Returns 0, ETIMEDOUT, or errno.
int AwaitReadable(int descriptor, long timeoutMs);
// Reads to the end of the data, or until limit bytes are read, into *text
// (replaced).
int ReadToEnd(int descriptor, std::string* text, size_t limit = SIZE_MAX);
// Writes all count bytes. A pipe whose reader has gone gives EPIPE; the
// process never receives SIGPIPE from here.
int WriteDescriptor(int descriptor, const void* bytes, size_t count);

}  // namespace kw::platform
