/*
 * Tests ServiceConfig, which maps named service keys to base URLs and also holds a timeout. It is
 * built either from an AttributeList or by Load, which reads the settings file from the directory
 * made by TemporaryDirectory(true). ServiceURL joins a service's base with a path, HasService
 * tells whether a key holds a nonempty value, and GetTimeoutSeconds reads "Service Timeout".
 * Misuse throws exceptions that name the key or the file.
 */
#include "net/ServiceConfig.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/Exception.h"
#include "serialization/ParserFactory.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Builds a config holding one setting, so every other key reads as absent.
ServiceConfig With(const char* key, const char* value) {
  AttributeList settings;
  settings.Add(String(key), String(value));
  return ServiceConfig(settings);
}

TEST(ServiceConfigTest, BaseURLsTakeThePathOfTheService) {
  struct Case {
    const char* base;
    const char* expected;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080", "HTTP://127.0.0.1:8080/redir.asp"},
      {"http://127.0.0.1:8080/", "HTTP://127.0.0.1:8080/redir.asp"},
      {"https://updates.test:8443", "HTTPS://updates.test:8443/redir.asp"},
      {"updates.test:81", "HTTP://updates.test:81/redir.asp"},
      {"updates.test", "HTTP://updates.test:80/redir.asp"},
  };
  for (const Case& c : cases) {
    const URL location = With("Update Service", c.base).ServiceURL(ServiceConfig::kUpdateService, "/redir.asp");
    EXPECT_EQ(StdText(location.ToString()), c.expected) << c.base;
  }
}

TEST(ServiceConfigTest, AMissingKeyOrFileMeansAnInactiveService) {
  // With no settings file Load still succeeds: no service is active and the timeout falls back to
  // 300 seconds.
  TemporaryDirectory home(true);
  const ServiceConfig none = ServiceConfig::Load();
  EXPECT_FALSE(none.HasService(ServiceConfig::kUpdateService));
  EXPECT_FALSE(none.HasService(ServiceConfig::kCommunityService));
  EXPECT_EQ(none.GetTimeoutSeconds(), 300u);
  try {
    // Asking for the URL of an inactive service throws NotInitializedException, which quotes the
    // key.
    none.ServiceURL(ServiceConfig::kCommunityService, "/Lanthor/community.asp");
    FAIL();
  } catch (const NotInitializedException& e) {
    EXPECT_NE(StdText(e.GetMessage()).find("'Community Service'"), std::string::npos);
  }
  // An empty value counts the same as a missing key.
  EXPECT_FALSE(With("Update Service", "").HasService(ServiceConfig::kUpdateService));
}

TEST(ServiceConfigTest, TheFileIsReadAtEachLoad) {
  TemporaryDirectory home(true);
  AttributeList settings;
  settings.Add(String("Community Service"), String("http://127.0.0.1:9"));
  settings.Add(String("Service Timeout"), String("7"));
  // Written with the default parser, so Load reads the file back in the same format.
  home.Write("KestrelwardServiceConfig.kwl",
             StdText(ParserFactory::ParserOrDefault(nullptr).WriteAttributeList(settings)));
  const ServiceConfig services = ServiceConfig::Load();
  EXPECT_TRUE(services.HasService(ServiceConfig::kCommunityService));
  EXPECT_FALSE(services.HasService(ServiceConfig::kUpdateService));
  EXPECT_EQ(services.GetTimeoutSeconds(), 7u);
}

TEST(ServiceConfigTest, MalformedSettingsNameTheFileOrTheKey) {
  TemporaryDirectory home(true);
  // Content that does not parse throws IOException naming the file.
  home.Write("KestrelwardServiceConfig.kwl", "\x01\x02garbage");
  try {
    ServiceConfig::Load();
    FAIL();
  } catch (const IOException& e) {
    EXPECT_NE(StdText(e.GetMessage()).find("KestrelwardServiceConfig.kwl"), std::string::npos);
  }
  // Only http and https with a host are accepted; anything else throws InvalidArgumentException
  // quoting the key.
  for (const char* base : {"ftp://files.test", "smtp://mail.test:25", "http://"}) {
    try {
      With("Update Service", base).ServiceURL(ServiceConfig::kUpdateService, "/redir.asp");
      ADD_FAILURE() << base;
    } catch (const InvalidArgumentException& e) {
      EXPECT_NE(StdText(e.GetMessage()).find("'Update Service'"), std::string::npos) << base;
    }
  }
  // Zero, negative, non-numeric, fractional and empty timeouts are refused, and so is 86401.
  for (const char* timeout : {"0", "-5", "ten", "86401", "1.5", ""}) {
    EXPECT_THROW(With("Service Timeout", timeout).GetTimeoutSeconds(), InvalidArgumentException)
        << timeout;
  }
}

}  // namespace
}  // namespace kw
