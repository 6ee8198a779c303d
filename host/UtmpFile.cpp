/*
 * Lists logged-on users from the utmp file. ReadLoggedOnUsers reads the bytes through ReadRecords,
 * turns a read failure into an IOException, and hands the bytes to ParseLoggedOnUsers. That method
 * walks fixed-size records using the offsets and sizes of a platform layout. A missing file reads
 * as empty, so it gives an empty list rather than an error.
 */
#include "host/UtmpFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "platform/HostRoot.h"
#include "platform/ProcessFiles.h"

namespace kw {
namespace {

// The type field is 16 bits in some layouts and up to 32 in others. It is read with memcpy because
// its offset is not known to be aligned, and a wider field is cut to four bytes.
long RecordType(const char* record, const platform::UtmpLayout& layout) {
  if (layout.typeSize == sizeof(int16_t)) {
    int16_t type;
    std::memcpy(&type, record + layout.typeOffset, sizeof type);
    return type;
  }
  int32_t type = 0;
  std::memcpy(&type, record + layout.typeOffset, std::min(layout.typeSize, sizeof type));
  return type;
}

}  // namespace

List<NewString> UtmpFile::ParseLoggedOnUsers(std::string_view bytes,
                                             const platform::UtmpLayout& layout) {
  List<NewString> users;
  // The loop condition stops before a partial record. With recordSize 384 and 1000 bytes, the
  // records at 0 and 384 are read, and the last 232 bytes are ignored.
  for (size_t offset = 0; offset + layout.recordSize <= bytes.size(); offset += layout.recordSize) {
    const char* record = bytes.data() + offset;
    if (RecordType(record, layout) != layout.userProcess) continue;
    const char* user = record + layout.userOffset;
    const void* zero = std::memchr(user, '\0', layout.userSize);
    const size_t length = zero == nullptr ? layout.userSize : static_cast<const char*>(zero) - user;
    if (length > 0) users.Append(NewString(user, static_cast<unsigned>(length)));
  }
  return users;
}

int UtmpFile::ReadRecords(std::string* bytes) {
  const int error = platform::ReadWholeFile(platform::HostPath(platform::UtmpFilePath()), bytes);
  if (error == ENOENT) {
    bytes->clear();
    return 0;
  }
  return error;
}

List<NewString> UtmpFile::ReadLoggedOnUsers() {
  std::string bytes;
  const int error = ReadRecords(&bytes);
  if (error != 0) {
    const std::string path = platform::HostPath(platform::UtmpFilePath());
    TextBuilder message;
    message.Add("Could not read '").Add(path.c_str()).Add("': errno ").AddNumber(error);
    throw IOException(message.ToString());
  }
  return ParseLoggedOnUsers(bytes, platform::SystemUtmpLayout());
}

}  // namespace kw
