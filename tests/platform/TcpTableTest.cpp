/*
 * Tests ParseTcpTable, which turns the kernel's TCP table text into TcpTableRow values, and
 * ParseOutRequests, which reads one counter from Ip lines. It also tests ReadTcpTable, which reads
 * the table under the host root and sets each row's owner pid from descriptor links; under a
 * TcpTableSnapshot it gives back its first result. A malformed line makes ParseTcpTable return
 * false and puts that line, without its newline, into bad.
 */
#include "platform/TcpTable.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/HostRoot.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {
using namespace kw::test;

using platform::ParseOutRequests;
using platform::ParseTcpTable;
using platform::TcpTableRow;

// The heading line a table begins with. The parser also accepts text without it.
constexpr const char* kHeading =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
    "timeout inode\n";
// The columns between the state and the inode, the same in every row.
constexpr const char* kTail = " 00000000:00000000 00:00000000 00000000   1000        0 ";

// Builds one line with slot 0, so only the addresses, state and inode vary between cases.
std::string Row(const std::string& local, const std::string& remote, const std::string& state,
                const std::string& inode) {
  return "   0: " + local + " " + remote + " " + state + kTail + inode +
         " 1 0000000000000000 100 0 0 10 0\n";
}

TEST(TcpTableTest, RowsGiveAddressesPortsStatesAndInodes) {
  const struct {
    const char* label;
    std::string local;
    std::string remote;
    const char* state;
    const char* localAddress;
    uint16_t localPort;
    const char* remoteAddress;
    uint16_t remotePort;
    int tableState;
  } cases[] = {
      {"IPv4 listener", "0100007F:0277", "00000000:0000", "0A", "127.0.0.1", 631, "0.0.0.0", 0, 2},
      {"IPv4 established", "0F02000A:D2F0", "2E1F7A8E:01BB", "01", "10.0.2.15", 54000,
       "142.122.31.46", 443, 5},
      {"IPv6 loopback", "00000000000000000000000001000000:0016",
       "00000000000000000000000000000000:0000", "0A", "::1", 22, "::", 0, 2},
      {"IPv6 global", "B80D0120000000000000000001000000:1F90",
       "B80D0120000000000000000002000000:C350", "01", "2001:db8::1", 8080, "2001:db8::2", 50000,
       5},
      {"IPv4-mapped", "0000000000000000FFFF00000100007F:0019",
       "0000000000000000FFFF00000200007F:9C40", "01", "127.0.0.1", 25, "127.0.0.2", 40000, 5},
      {"time-wait", "0100007F:0277", "0100007F:9000", "06", "127.0.0.1", 631, "127.0.0.1", 36864,
       11},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(sample.label);
    std::vector<TcpTableRow> rows;
    std::string bad;
    ASSERT_TRUE(ParseTcpTable(kHeading + Row(sample.local, sample.remote, sample.state, "4711"),
                              &rows, &bad))
        << bad;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].localAddress, sample.localAddress);
    EXPECT_EQ(rows[0].localPort, sample.localPort);
    EXPECT_EQ(rows[0].remoteAddress, sample.remoteAddress);
    EXPECT_EQ(rows[0].remotePort, sample.remotePort);
    EXPECT_EQ(rows[0].state, sample.tableState);
    EXPECT_EQ(rows[0].inode, 4711u);
    EXPECT_EQ(rows[0].pid, 0) << "owners come from the reader";
  }
}

TEST(TcpTableTest, MalformedRowsAreRefusedNamingTheLine) {
  const std::string good = Row("0100007F:0277", "00000000:0000", "0A", "1");
  // Each bad line follows a good one, so bad must hold exactly that second line. In the port case,
  // 10000 hex is 65536, one above the 16-bit range.
  const struct {
    const char* label;
    std::string row;
  } cases[] = {
      {"truncated", "   0: 0100007F:0277 00000000:0000 0A\n"},
      {"non-hex address", Row("0100G07F:0277", "00000000:0000", "0A", "1")},
      {"non-hex port", Row("0100007F:02z7", "00000000:0000", "0A", "1")},
      {"port beyond 16 bits", Row("0100007F:10000", "00000000:0000", "0A", "1")},
      {"short address", Row("100007F:0277", "00000000:0000", "0A", "1")},
      {"no colon", Row("0100007F0277", "00000000:0000", "0A", "1")},
      {"non-decimal inode", Row("0100007F:0277", "00000000:0000", "0A", "12x")},
      {"no slot number", "0100007F:0277 00000000:0000 0A" + std::string(kTail) + "1 1 0\n"},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(sample.label);
    std::vector<TcpTableRow> rows;
    std::string bad;
    EXPECT_FALSE(ParseTcpTable(kHeading + good + sample.row, &rows, &bad));
    EXPECT_EQ(bad + "\n", sample.row);
  }
}

// Empty text and heading-only text both give no rows. A row without the heading is still read.
TEST(TcpTableTest, AnEmptyTableOrOneWithoutHeadingParses) {
  std::vector<TcpTableRow> rows;
  std::string bad;
  EXPECT_TRUE(ParseTcpTable("", &rows, &bad));
  EXPECT_TRUE(ParseTcpTable(kHeading, &rows, &bad));
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(ParseTcpTable(Row("0100007F:0277", "00000000:0000", "0A", "1"), &rows, &bad));
  EXPECT_EQ(rows.size(), 1u);
}

TEST(TcpTableTest, TheOutgoingCountIsReadFromTheIpColumns) {
  // The first Ip: line holds names and the next holds values, and the OutRequests column is picked
  // out. The result is false when either line or the column is missing, or when the value is not a
  // number. 123456789012 needs more than 32 bits.
  const struct {
    const char* label;
    const char* text;
    bool found;
    uint64_t count;
  } cases[] = {
      {"ordinary", "Ip: Forwarding DefaultTTL OutRequests\nIp: 1 64 123456789012\n", true,
       123456789012u},
      {"other rows first", "Icmp: OutRequests\nIcmp: 5\nIp: OutRequests\nIp: 9\n", true, 9},
      {"no Ip rows", "Icmp: OutRequests\nIcmp: 5\n", false, 0},
      {"no such column", "Ip: Forwarding\nIp: 1\n", false, 0},
      {"values missing", "Ip: Forwarding OutRequests\nIp: 1\n", false, 0},
      {"names only", "Ip: Forwarding OutRequests\n", false, 0},
      {"non-numeric value", "Ip: OutRequests\nIp: many\n", false, 0},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(sample.label);
    uint64_t count = 0;
    EXPECT_EQ(ParseOutRequests(sample.text, &count), sample.found);
    if (sample.found) {
      EXPECT_EQ(count, sample.count);
    }
  }
}

// A root whose table holds one listener on port, owned by process 7.
void WriteListener(const TemporaryDirectory& root, const std::string& port) {
  // The fd link socket:[900] matches inode 900 in the row, and this is what ties the row to pid 7.
  // The error_code form of create_symlink lets a repeat call leave an existing link as it is.
  std::filesystem::create_directories(root.Path() / "proc" / "7" / "fd");
  std::filesystem::create_directories(root.Path() / "proc" / "net");
  root.Write("proc/net/tcp", kHeading + Row("00000000:" + port, "00000000:0000", "0A", "900"));
  std::error_code exists;
  std::filesystem::create_symlink("socket:[900]", root.Path() / "proc" / "7" / "fd" / "3", exists);
}

std::vector<uint16_t> ListenerPorts() {
  std::vector<TcpTableRow> rows;
  std::string bad;
  EXPECT_EQ(platform::ReadTcpTable(&rows, &bad), 0) << bad;
  std::vector<uint16_t> ports;
  for (const TcpTableRow& row : rows) {
    // Every row must be assigned to process 7 through its descriptor link.
    EXPECT_EQ(row.pid, 7);
    ports.push_back(row.localPort);
  }
  return ports;
}

// Under a snapshot every read gives the first read's table, of the same
// root; without one, and under the next, the table is read anew.
TEST(TcpTableTest, ASnapshotKeepsTheFirstReadOfItsRoot) {
  // Ports in the hex rows: 0016 is 22, 0050 is 80, 0019 is 25 and 0035 is 53.
  TemporaryDirectory first, second;
  WriteListener(first, "0016");
  WriteListener(second, "0050");
  platform::ScopedHostRoot host(first.Path().string());
  {
    const platform::TcpTableSnapshot snapshot;
    EXPECT_EQ(ListenerPorts(), std::vector<uint16_t>{22});
    // The table is rewritten to port 25 inside the snapshot, but the first read, 22, is still
    // given.
    WriteListener(first, "0019");
    EXPECT_EQ(ListenerPorts(), std::vector<uint16_t>{22});
    // The snapshot keeps its table for one root only, so switching the root reads the second
    // table, port 80.
    platform::ScopedHostRoot other(second.Path().string());
    EXPECT_EQ(ListenerPorts(), std::vector<uint16_t>{80});
  }
  // Outside any snapshot, the earlier rewrite to 25 is seen.
  EXPECT_EQ(ListenerPorts(), std::vector<uint16_t>{25});
  {
    const platform::TcpTableSnapshot snapshot;
    // The file is written before the new snapshot's first read, so 53 is the table it keeps.
    WriteListener(first, "0035");
    EXPECT_EQ(ListenerPorts(), std::vector<uint16_t>{53});
  }
}

// A failed read is kept as well: every reader of the moment sees it.
TEST(TcpTableTest, ASnapshotKeepsAFailedRead) {
  TemporaryDirectory root;
  std::filesystem::create_directories(root.Path() / "proc" / "net");
  root.Write("proc/net/tcp", kHeading + std::string("   0: garbage\n"));
  platform::ScopedHostRoot host(root.Path().string());
  const platform::TcpTableSnapshot snapshot;
  // After the first read the file is rewritten as valid, yet the second read still gives the kept
  // EINVAL and the same bad line.
  for (int read = 0; read < 2; ++read) {
    std::vector<TcpTableRow> rows;
    std::string bad;
    EXPECT_EQ(platform::ReadTcpTable(&rows, &bad), EINVAL);
    EXPECT_EQ(bad, "   0: garbage");
    WriteListener(root, "0016");
  }
}

}  // namespace
}  // namespace kw
