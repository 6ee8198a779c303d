/*
 * Checks the process-wide network settings: a default time limit of 30000 ms that sockets without
 * a timeout of their own follow, and an extra CA file that stays empty until it is set. The
 * fixture's destructor restores both after each test.
 */
#include "net/NetworkSettings.h"

#include <gtest/gtest.h>

#include "net/Socket.h"

namespace kw {
namespace {

// Restores the process-wide settings a test changes.
class NetworkSettingsTest : public ::testing::Test {
 protected:
  ~NetworkSettingsTest() override {
    NetworkSettings::SetTimeLimit(NetworkSettings::kDefaultTimeLimitMs);
    NetworkSettings::SetExtraCAFile(String());
  }
};

TEST_F(NetworkSettingsTest, TheTimeLimitAppliesToSocketsWithoutTheirOwn) {
  EXPECT_EQ(NetworkSettings::GetTimeLimit(), 30000u);
  Socket plain;
  Socket own;
  // A timeout set on the socket itself is kept whatever the setting.
  own.SetTimeout(1234);
  NetworkSettings::SetTimeLimit(500);
  EXPECT_EQ(plain.GetTimeout(), 500u) << "a socket made earlier follows the setting";
  EXPECT_EQ(own.GetTimeout(), 1234u);
  NetworkSettings::SetTimeLimit(0);
  EXPECT_EQ(NetworkSettings::GetTimeLimit(), 30000u) << "0 would mean waiting for ever";
}

TEST_F(NetworkSettingsTest, TheExtraCAFileIsNoneUntilSet) {
  EXPECT_EQ(NetworkSettings::GetExtraCAFile(), "");
  NetworkSettings::SetExtraCAFile("/tmp/ca.pem");
  EXPECT_EQ(NetworkSettings::GetExtraCAFile(), "/tmp/ca.pem");
}

}  // namespace
}  // namespace kw
