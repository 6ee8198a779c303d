/*
 * Checks IPAddress built from dotted text, from a 32-bit number in host or network byte order, and
 * from a four-byte Buffer, along with the arithmetic that steps through addresses. ToString and
 * ToInteger are compared after each construction.
 */
#include "foundation/IPAddress.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/Exception.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(IPAddressTest, DottedTextToOctetsAndNumber) {
  const struct {
    const char* text;
    const char* shown;
    int number;
  } cases[] = {
      {"10.0.0.1", "10.0.0.1", 167772161},
      {"1.2.3.300", "1.2.3.44", 0x0102032C},
      {"0.0.0.0", "0.0.0.0", 0},
      {"255.255.255.255", "255.255.255.255", -1},
      {"128.0.0.1", "128.0.0.1", INT_MIN + 1},
      {"1.-1.x.7", "1.255.0.7", 0x01FF0007},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const IPAddress address{String(c.text)};
    EXPECT_EQ(address.ToString(), c.shown);
    EXPECT_EQ(address.ToInteger(), c.number);
  }
}

// Text that does not split into exactly four pieces is refused, and the message quotes the text.
TEST(IPAddressTest, OtherThanFourPiecesFail) {
  for (const char* text : {"1.2.3", "1.2.3.4.5", "", "localhost"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(FailureOf<InvalidArgumentException>([&] { IPAddress bad{String(text)}; }),
              "InvalidArgumentException  -  The string passed \"" + std::string(text) +
                  "\" is not a valid ip address.");
  }
}

TEST(IPAddressTest, FromNumberInHostAndNetworkOrder) {
  EXPECT_EQ(IPAddress(167772161, false).ToString(), "10.0.0.1");
  uint32_t inMemory;
  const unsigned char wire[4] = {10, 0, 0, 1};
  std::memcpy(&inMemory, wire, sizeof wire);
  EXPECT_EQ(IPAddress(static_cast<int>(inMemory), true).ToString(), "10.0.0.1");
  EXPECT_EQ(IPAddress(-1, false).ToString(), "255.255.255.255");
  EXPECT_EQ(IPAddress(INT_MIN + 1, false).ToString(), "128.0.0.1");
}

// First octets 0, 17, ... 255 include values above 127, where the number is negative.
TEST(IPAddressTest, NumberRoundTripsForEveryHighOctet) {
  for (int first = 0; first < 256; first += 17) {
    const int number = static_cast<int>(static_cast<uint32_t>(first) << 24 | 0x00A0B0C0u);
    SCOPED_TRACE(number);
    EXPECT_EQ(IPAddress(number, false).ToInteger(), number);
  }
}

// Only a four-byte buffer is accepted, and the message states the length it received.
TEST(IPAddressTest, FromBufferOfFourOctets) {
  const IPAddress address(Buffer("\xC0\xA8\x01\x02", 4));
  EXPECT_EQ(address.ToString(), "192.168.1.2");
  EXPECT_EQ(address.GetOctets(), Buffer("\xC0\xA8\x01\x02", 4));
  EXPECT_EQ(FailureOf<InvalidArgumentException>([] { IPAddress bad(Buffer("abc")); }),
            "InvalidArgumentException  -  A buffer of 3 bytes is not a valid ip address.");
}

TEST(IPAddressTest, AddingStepsThroughAddresses) {
  IPAddress address{String("10.0.0.255")};
  EXPECT_EQ((address + 1).ToString(), "10.0.1.0");
  EXPECT_EQ(address.ToString(), "10.0.0.255");
  address += Integer(-256);
  EXPECT_EQ(address.ToString(), "9.255.255.255");
  EXPECT_EQ((IPAddress(String("255.255.255.255")) + 2).ToString(), "0.0.0.1");
  EXPECT_TRUE(address + 0 == address);
  const std::unique_ptr<IPAddress> clone(address.Clone());
  EXPECT_EQ(clone->ToString(), "9.255.255.255");
}

}  // namespace
}  // namespace kw
