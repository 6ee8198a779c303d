#pragma once

// The TCP table and the IP statistics, read from the proc file system under
// the host root (HostRoot.h): the stand-ins for the extended TCP table with
// owning processes and for the IP statistics' outgoing datagram count.
//
// Parsing is apart from reading: the Parse functions take a file's text, so
// tests feed captured text; the Read functions open the files.
//
//   std::vector<TcpTableRow> rows;
//   std::string badLine;
//   if (ReadTcpTable(&rows, &badLine) == 0) ...   // sorted, owners filled in

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kw::platform {

// Connection states, numbered as the extended TCP table numbers them.
enum TCP_TABLE_STATE : int {
  TCP_TABLE_STATE_UNKNOWN = 0,
  TCP_TABLE_STATE_CLOSED = 1,
  TCP_TABLE_STATE_LISTEN = 2,
  TCP_TABLE_STATE_ESTABLISHED = 5,
};

struct TcpTableRow {
  // IPv4 and IPv4-mapped addresses dotted, other IPv6 addresses in their
  // standard text form.
  std::string localAddress;
  uint16_t localPort = 0;
  std::string remoteAddress;
  uint16_t remotePort = 0;
  int state = TCP_TABLE_STATE_UNKNOWN;
  uint64_t inode = 0;
  // The owning process; 0 and an empty name when not found.
  int pid = 0;
  // The path of the owner's executable; empty when it cannot be read.
  std::string processName;
  // Sort keys: IPv6 rows after IPv4 rows, then the address bytes.
  bool printedAsIPv6 = false;
  std::array<unsigned char, 16> localBytes{};
  std::array<unsigned char, 16> remoteBytes{};
};

// The rows of one /proc/net/tcp or /proc/net/tcp6 text, in file order
// (heading line skipped). False, with the offending line in *badLine, for a
// truncated row, a field that is not hexadecimal or missing columns.
bool ParseTcpTable(std::string_view text, std::vector<TcpTableRow>* rows, std::string* badLine);

// The OutRequests count of the "Ip:" rows of a /proc/net/snmp text; false
// when there are no such rows or no such column.
bool ParseOutRequests(std::string_view text, uint64_t* count);

// /proc/net/tcp and /proc/net/tcp6 (absent when IPv6 is off: no rows, no
// error), each row's owner found through the "socket:[inode]" links in
// /proc/PID/fd (read once per call; processes the caller may not inspect
// are skipped), sorted: IPv4 rows first, then local address and port, then
// remote address and port. Returns 0, the errno of an unreadable
// /proc/net/tcp, or EINVAL with *badLine for malformed text.
int ReadTcpTable(std::vector<TcpTableRow>* rows, std::string* badLine);

// One read of the table for every reader of one moment: while an object of
// this class lives, ReadTcpTable gives each caller the outcome of the first
// read made under it (for the same host root), so that the process
// directories are scanned for socket owners once. A replay holds one for
// each cycle, in which the recorded host stands still; a live run holds
// none, for its readers run apart in time. Not nested.
class TcpTableSnapshot {
 public:
  TcpTableSnapshot();
  ~TcpTableSnapshot();
  TcpTableSnapshot(const TcpTableSnapshot&) = delete;
  TcpTableSnapshot& operator=(const TcpTableSnapshot&) = delete;
};

// OutRequests from /proc/net/snmp: 0, the errno of an unreadable file, or
// EINVAL when the count is missing.
int ReadOutRequests(uint64_t* count);

}  // namespace kw::platform
