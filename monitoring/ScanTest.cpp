#include "monitoring/ScanTest.h"

#include <chrono>

#include "foundation/Exception.h"
#include "net/HTTPStream.h"
#include "net/URL.h"

namespace kw {

void ScanTest::Run() {
  try {
    HTTPStream stream{URL(url_)};
    stream.SetTimeout(timeout_);
    stream.SetDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_));
    received_ = String(stream.ReadFirstResponse(timeout_).GetStatusLine().GetCode());
  } catch (const IOException& failure) {
    // One host that cannot be reached, or answers garbage, must not end a
    // sweep: its failure is its result.
    received_ = failure.GetMessage();
  }
}

SerializedObject ScanTest::Serialize(const SerializationParser*) const {
  throw NotImplementedException(String("Serializing ScanTests is not supported."));
}

void ScanTest::Deserialize(const SerializationParser*, const SerializedObject&) {
  throw NotImplementedException(String("Deserializing ScanTests is not supported."));
}

}  // namespace kw
