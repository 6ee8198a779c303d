#pragma once
// The update and community service of the tests (service_peer.py) in a
// directory of its own, and the service configuration that points the
// library at it.
//
//   TemporaryDirectory home(true);
//   ServicePeer service;
//   service.Configure(home);                 // writes KestrelwardServiceConfig.kwl
//   service.Set("version", "1.0.0.1");
//   ...
//   service.Requests();                      // one JSON text per request
#include <fstream>
#include <string>
#include <vector>

#include "foundation/String.h"
#include "serialization/AttributeList.h"
#include "serialization/ParserFactory.h"
#include "tests/testing/PeerProcess.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw::test {

class ServicePeer {
 public:
  ServicePeer() : peer_("service_peer.py", {directory_.Path().string()}) {}

  unsigned short Port() const { return peer_.Port(); }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(Port()); }

  // Writes the service configuration into home: both services at this peer,
  // and "Service Timeout" when timeoutSeconds is not empty.
  void Configure(const TemporaryDirectory& home, const std::string& timeoutSeconds = "") const {
    AttributeList settings;
    settings.Add(String("Update Service"), String(Base().c_str()));
    settings.Add(String("Community Service"), String(Base().c_str()));
    if (!timeoutSeconds.empty()) {
      settings.Add(String("Service Timeout"), String(timeoutSeconds.c_str()));
    }
    WriteConfiguration(home, settings);
  }
  static void WriteConfiguration(const TemporaryDirectory& home, const AttributeList& settings) {
    home.Write("KestrelwardServiceConfig.kwl",
               StdText(ParserFactory::ParserOrDefault(nullptr).WriteAttributeList(settings)));
  }

  // One of the peer's files: "version", "package", "community", "behaviour",
  // "status".
  void Set(const std::string& name, const std::string& content) const {
    directory_.Write(name, content);
  }
  // The JSON line of every request so far.
  std::vector<std::string> Requests() const {
    std::vector<std::string> lines;
    std::ifstream in(directory_.Path() / "requests.jsonl");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // "METHOD PATH" of every request so far.
  std::vector<std::string> Routes() const {
    std::vector<std::string> routes;
    for (const std::string& line : Requests()) routes.push_back(Field(line, "method") + " " + Field(line, "path"));
    return routes;
  }
  // The value of a text field of one JSON line ("method", "path").
  static std::string Field(const std::string& line, const std::string& name) {
    const std::string key = "\"" + name + "\": \"";
    const size_t start = line.find(key);
    if (start == std::string::npos) return "";
    const size_t end = line.find('"', start + key.size());
    return line.substr(start + key.size(), end - start - key.size());
  }
  // The form field names of one JSON line, in order.
  static std::vector<std::string> FormNames(const std::string& line) {
    std::vector<std::string> names;
    const size_t form = line.find("\"form\": [");
    if (form == std::string::npos) return names;
    size_t at = form + 9;
    // Each pair starts with '["'; names hold no quotes.
    while ((at = line.find("[\"", at)) != std::string::npos) {
      const size_t end = line.find('"', at + 2);
      names.push_back(line.substr(at + 2, end - at - 2));
      // Skip the value: a JSON string that may hold escaped quotes.
      size_t value = line.find("\", \"", end);
      if (value == std::string::npos) break;
      value += 4;
      while (value < line.size() && line[value] != '"') value += line[value] == '\\' ? 2 : 1;
      at = value + 1;
    }
    return names;
  }

 private:
  TemporaryDirectory directory_;
  PeerProcess peer_;
};

}  // namespace kw::test
