#include "net/ServiceConfig.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "platform/ModuleDirectory.h"
#include "platform/ProcessFiles.h"
#include "serialization/ParserFactory.h"

namespace kw {

namespace {

constexpr uint32_t kLongestTimeoutSeconds = 86400;

String KeyText(const char* opening, const char* key, const char* closing) {
  TextBuilder text;
  text.Add(opening).Add(key).Add(closing);
  return text.ToString();
}

bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

String ServiceConfig::GetPath() {
  TextBuilder path;
  path.Add(platform::ModuleDirectory()).Add(kFileStem).Add(".kwl");
  return path.ToString();
}

ServiceConfig ServiceConfig::Load() {
  const String path = GetPath();
  std::string text;
  const int error = platform::ReadWholeFile(std::string(path.Data(), path.Length()), &text);
  // Only a missing file counts as no configuration; every other errno value is thrown.
  if (error == ENOENT) return ServiceConfig();
  TextBuilder failure;
  failure.Add("The service configuration '").Add(path).Add("' could not be read.");
  if (error != 0) {
    IOException unreadable(failure.ToString());
    // The system's text for the error is chained onto the exception as its cause.
    unreadable += Exception(String(std::strerror(error)));
    throw unreadable;
  }
  try {
    return ServiceConfig(ParserFactory::ParserOrDefault(nullptr).ReadAttributeList(
        String(text.data(), static_cast<unsigned>(text.size()))));
  } catch (const Exception& cause) {
    IOException malformed(failure.ToString());
    malformed += cause;
    throw malformed;
  }
}

bool ServiceConfig::HasService(const char* key) const {
  if (!settings_.Contains(String(key))) return false;
  // A key whose value is empty counts as not configured.
  return settings_.Find(String(key)).GetValue().Length() > 0;
}

URL ServiceConfig::ServiceURL(const char* key, const char* path) const {
  if (!HasService(key)) {
    TextBuilder text;
    text.Add("No '").Add(key).Add("' is configured in '").Add(GetPath()).Add("'.");
    throw NotInitializedException(text.ToString());
  }
  const String value = settings_.Find(String(key)).GetValue();
  const std::string_view base(value.Data(), value.Length());
  TextBuilder text;
  // A bare "host[:port]" value is read as http.
  if (base.find("://") == std::string_view::npos) text.Add("http://");
  text.Add(value.Data(), value.Length());
  if (!base.empty() && base.back() == '/') {
    text.Add(path + 1);
  } else {
    text.Add(path);
  }
  const String refusal = KeyText("The value of '", key,
                                 "' is not an http or https base URL (host[:port] means http).");
  URL location;
  try {
    location = URL(text.ToString());
  } catch (const Exception& cause) {
    InvalidArgumentException malformed(refusal);
    malformed += cause;
    throw malformed;
  }
  const size_t marker = base.find("://");
  const size_t hostStart = marker == std::string_view::npos ? 0 : marker + 3;
  const bool noHost = hostStart >= base.size() || base[hostStart] == '/' || base[hostStart] == ':';
  const String scheme = location.GetScheme();
  // Schemes are compared with their upper-case names.
  if ((scheme != "HTTP" && scheme != "HTTPS") || noHost || location.GetHost().Length() == 0) {
    throw InvalidArgumentException(refusal);
  }
  return location;
}

uint32_t ServiceConfig::GetTimeoutSeconds() const {
  if (!settings_.Contains(String(kServiceTimeout))) return kDefaultTimeoutSeconds;
  const String value = settings_.Find(String(kServiceTimeout)).GetValue();
  const std::string_view text(value.Data(), value.Length());
  // Allowing at most five digits keeps stoul from overflowing. "99999" passes this check but fails
  // the 86400 bound, "0" fails the lower bound, and "+5" or " 5" fail IsDigits.
  if (IsDigits(text) && text.size() <= 5) {
    const unsigned long seconds = std::stoul(std::string(text));
    if (seconds >= 1 && seconds <= kLongestTimeoutSeconds) return static_cast<uint32_t>(seconds);
  }
  throw InvalidArgumentException(
      KeyText("The value of '", kServiceTimeout, "' is not a number of seconds from 1 to 86400."));
}

}  // namespace kw
