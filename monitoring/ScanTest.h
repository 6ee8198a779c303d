#pragma once

// One check of a scan: an HTTP GET of a URL whose first response's status
// code is compared with the expected one. A redirect is not followed (its
// "302" is the status received). When the host cannot be reached or answers
// with something that is not HTTP, the client's failure text is the status
// received, so the test fails.
//
//   ScanTest test(String("http://127.0.0.1:8080/"), String("200"));
//   test.Run();
//   test.Passed();               // true when the server answered 200

#include <cstdint>

#include "concurrency/Runnable.h"
#include "foundation/String.h"
#include "serialization/Serializable.h"

namespace kw {

class ScanTest : public Runnable, public Serializable {
 public:
  static constexpr uint32_t kDefaultTimeout = 5000;

  ScanTest() = default;
  ScanTest(const String& url, const String& expected) : url_(url), expected_(expected) {}
  ScanTest(const ScanTest& other) = default;
  ScanTest& operator=(const ScanTest& other) = default;
  ScanTest* Clone() const override { return new ScanTest(*this); }

  void SetURL(const String& url) { url_ = url; }
  void SetExpected(const String& expected) { expected_ = expected; }
  // The longest the whole check (connect and answer) takes, in ms.
  void SetTimeout(uint32_t milliseconds) { timeout_ = milliseconds; }
  const String& GetURL() const { return url_; }
  const String& GetReceived() const { return received_; }

  // The request; the status code received, or the text of the client's
  // IOException (SocketException included). Other failures propagate.
  void Run() override;
  // The received status is exactly the expected one.
  bool Passed() const { return received_ == expected_; }

  // NotImplementedException "Serializing ScanTests is not supported." and
  // "Deserializing ScanTests is not supported.".
  using Serializable::Deserialize;
  using Serializable::Serialize;
  SerializedObject Serialize(const SerializationParser* parser) const override;
  void Deserialize(const SerializationParser* parser, const SerializedObject& text) override;

 private:
  String url_;
  String expected_;
  String received_;
  uint32_t timeout_ = kDefaultTimeout;
};

}  // namespace kw
