#pragma once

// Where the agent's web services are: the file "KestrelwardServiceConfig.kwl"
// in the module directory, one serialized attribute list, read afresh at each
// exchange so that an operator's change applies without a restart.
//
//   "Update Service"     base URL of the update service ("https://host:port",
//                        "http://host:port", or "host[:port]" for http)
//   "Community Service"  base URL of the community service
//   "Service Timeout"    seconds one whole exchange may take (default 300)
//
// No file, or no key: that service is inactive and nothing is sent to it.
//
//   ServiceConfig services = ServiceConfig::Load();
//   if (services.HasService(ServiceConfig::kCommunityService)) {
//     URL page = services.ServiceURL(ServiceConfig::kCommunityService, "/Lanthor/community.asp");
//   }

#include <cstdint>

#include "foundation/String.h"
#include "net/URL.h"
#include "serialization/AttributeList.h"

namespace kw {

class ServiceConfig {
 public:
  static constexpr const char* kFileStem = "KestrelwardServiceConfig";
  static constexpr const char* kUpdateService = "Update Service";
  static constexpr const char* kCommunityService = "Community Service";
  static constexpr const char* kServiceTimeout = "Service Timeout";
  static constexpr uint32_t kDefaultTimeoutSeconds = 300;

  // No settings: every service inactive.
  ServiceConfig() = default;
  explicit ServiceConfig(const AttributeList& settings) : settings_(settings) {}

  // The file read now. No file gives no settings; a file that cannot be read
  // or parsed fails with IOException naming the file (with the cause).
  static ServiceConfig Load();
  // The module directory + "KestrelwardServiceConfig.kwl".
  static String GetPath();

  bool HasService(const char* key) const;
  // The service's base URL with path appended. An absent key fails with
  // NotInitializedException naming the key and the file; a scheme other than
  // http or https, or a value without a host, with InvalidArgumentException
  // naming the key.
  URL ServiceURL(const char* key, const char* path) const;
  // "Service Timeout" in seconds (default 300); a value that is not a whole
  // number from 1 to 86400 fails with InvalidArgumentException naming the key.
  uint32_t GetTimeoutSeconds() const;

 private:
  AttributeList settings_;
};

}  // namespace kw
