#pragma once

// The SHA-256 digest of a file, for operators who compare a download with a
// published value before they install it.

#include <string>

namespace kw::platform {

// The SHA-256 of the file's bytes as 64 lower-case hexadecimal digits, read
// in blocks. Returns 0 or errno (EIO when the digest itself fails).
int Sha256OfFile(const std::string& path, std::string* hex);

}  // namespace kw::platform
