// Feeds arbitrary bytes, as a server's answer, to the HTTP head and body
// readers over an in-memory source: a head, then its body by whatever
// framing the head names. Every input must either read or fail with the
// library's IOException; a head that reads must write out and read back to
// the same lines.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Exception.h"
#include "net/HTTPHeader.h"
#include "net/HTTPMessageReader.h"
#include "tests/testing/MemorySource.h"

namespace {

void CheckHeadRoundTrip(const kw::HTTPHeader& header) {
  const kw::HTTPHeader again(header.ToString());
  const auto& pairs = header.GetPairs();
  const auto& read = again.GetPairs();
  if (pairs.size() != read.size()) __builtin_trap();
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i] != read[i]) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto record = std::make_shared<kw::test::MemorySource::Record>();
  record->input.assign(reinterpret_cast<const char*>(data), size);
  kw::test::MemorySource source(record);
  kw::HTTPMessageReader reader;
  try {
    const kw::HTTPResponse response = reader.ReadHead(source);
    CheckHeadRoundTrip(response.GetHeader());
    reader.BeginBody(response.GetHeader());
    // Each block takes at least one byte, so this ends with the input.
    while (reader.ReadBody(source, 1024).NotEmpty()) {
    }
  } catch (const kw::IOException&) {
  }
  return 0;
}
