/*
 * Builds the TCP connection table from /proc/net/tcp and tcp6 under the host root. Each text line
 * is split into fields and parsed into a TcpTableRow with its endpoints decoded. Rows are then
 * matched to an owning process by socket inode and sorted. While a TcpTableSnapshot lives, the
 * first ReadTcpTable stores its outcome in one shared Snapshot and later calls copy it, so all
 * readers in that span see the same table. ReadOutRequests reads one counter from /proc/net/snmp.
 */
#include "platform/TcpTable.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "platform/HostRoot.h"
#include "platform/ProcessFiles.h"

namespace kw::platform {

namespace {

// The kernel's TCP states (include/net/tcp_states.h) in the table's numbering.
int TableState(unsigned kernelState) {
  static constexpr int kMap[] = {0, 5, 3, 4, 6, 7, 11, 1, 8, 10, 2, 9};
  return kernelState < std::size(kMap) ? kMap[kernelState] : TCP_TABLE_STATE_UNKNOWN;
}

bool ParseHex(std::string_view text, uint64_t* value) {
  // More than 16 hex digits cannot fit 64 bits. from_chars must also consume the whole field, so
  // trailing text fails.
  if (text.empty() || text.size() > 16) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value, 16);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseDecimal(std::string_view text, uint64_t* value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value, 10);
  return error == std::errc() && end == text.data() + text.size();
}

// Splits on runs of spaces and tabs, so empty fields never appear.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t at = 0;
  while (at < line.size()) {
    const size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    size_t end = line.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = line.size();
    fields.push_back(line.substr(start, end - start));
    at = end;
  }
  return fields;
}

// "0100007F:0277" (tcp) or 32 hex digits ":" port (tcp6). The kernel prints
// each 32-bit word of the address as a number in this machine's byte order.
bool ParseEndpoint(std::string_view field, std::string* address, uint16_t* port,
                   std::array<unsigned char, 16>* bytes, bool* printedAsIPv6) {
  const size_t colon = field.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view hexAddress = field.substr(0, colon);
  uint64_t portValue;
  // The port must fit 16 bits, and the address must hold one (tcp) or four (tcp6) 32-bit words.
  if (!ParseHex(field.substr(colon + 1), &portValue) || portValue > 0xFFFF) return false;
  if (hexAddress.size() != 8 && hexAddress.size() != 32) return false;
  unsigned char raw[16];
  const size_t words = hexAddress.size() / 8;
  for (size_t i = 0; i < words; ++i) {
    uint64_t word;
    if (!ParseHex(hexAddress.substr(i * 8, 8), &word)) return false;
    const uint32_t value = static_cast<uint32_t>(word);
    // Copying the parsed number in native order undoes the kernel's printing: on a little-endian
    // machine "0100007F" is stored as bytes 7F 00 00 01, which gives 127.0.0.1.
    std::memcpy(raw + i * 4, &value, 4);
  }
  static constexpr unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  const unsigned char* v4 = nullptr;
  // A tcp6 address whose first 12 bytes equal kMappedPrefix is shown and stored as the IPv4
  // address in its last four bytes.
  if (words == 1) {
    v4 = raw;
  } else if (std::memcmp(raw, kMappedPrefix, 12) == 0) {
    v4 = raw + 12;
  }
  char text[INET6_ADDRSTRLEN];
  if (v4 != nullptr) {
    inet_ntop(AF_INET, v4, text, sizeof text);
    // bytes always holds 16 bytes in the same prefixed form, so one IPv4 address compares equal
    // whether it came from tcp or tcp6.
    std::memcpy(bytes->data(), kMappedPrefix, 12);
    std::memcpy(bytes->data() + 12, v4, 4);
  } else {
    inet_ntop(AF_INET6, raw, text, sizeof text);
    std::memcpy(bytes->data(), raw, 16);
  }
  *printedAsIPv6 = v4 == nullptr;
  *address = text;
  *port = static_cast<uint16_t>(portValue);
  return true;
}

bool ParseRow(std::string_view line, TcpTableRow* row) {
  // sl local rem st tx:rx tr:when retrnsmt uid timeout inode ...
  const std::vector<std::string_view> fields = Fields(line);
  // The first field is the slot number ending in ':', and at least ten fields are needed to reach
  // the inode.
  if (fields.size() < 10 || fields[0].empty() || fields[0].back() != ':') return false;
  // Only the local endpoint's form is kept, for sorting.
  bool remoteIsIPv6;
  if (!ParseEndpoint(fields[1], &row->localAddress, &row->localPort, &row->localBytes,
                     &row->printedAsIPv6) ||
      !ParseEndpoint(fields[2], &row->remoteAddress, &row->remotePort, &row->remoteBytes,
                     &remoteIsIPv6)) {
    return false;
  }
  uint64_t state;
  // The state is printed in hex. A value above one byte is rejected, and one beyond the map's
  // range becomes TCP_TABLE_STATE_UNKNOWN.
  if (!ParseHex(fields[3], &state) || state > 0xFF) return false;
  row->state = TableState(static_cast<unsigned>(state));
  return ParseDecimal(fields[9], &row->inode);
}

bool IsHeading(std::string_view line) {
  const size_t start = line.find_first_not_of(" \t");
  // Only a file's first line is tested this way, so a later line starting with "sl" is parsed as a
  // row.
  return start != std::string_view::npos && line.substr(start, 2) == "sl";
}

bool IsSocketLink(const std::string& target, uint64_t* inode) {
  constexpr std::string_view kPrefix = "socket:[";
  // At least one digit must sit between the prefix and ']'.
  if (target.size() < kPrefix.size() + 2 || target.compare(0, kPrefix.size(), kPrefix) != 0 ||
      target.back() != ']') {
    return false;
  }
  return ParseDecimal(
      std::string_view(target).substr(kPrefix.size(), target.size() - kPrefix.size() - 1), inode);
}

struct SocketOwner {
  int pid = 0;
  std::string executable;
};

// The owner of every wanted socket inode, from the "socket:[inode]" links in
// /proc/PID/fd: one pass over the links. The executable is read through the
// same open process directory, so a pid reused meanwhile is not misnamed.
// Processes the caller may not inspect are skipped.
std::unordered_map<uint64_t, SocketOwner> SocketOwners(const std::unordered_set<uint64_t>& wanted) {
  std::unordered_map<uint64_t, SocketOwner> owners;
  std::vector<unsigned long> ids;
  // With no inodes to look up, processes are not listed at all.
  if (wanted.empty() || ListProcessIds(&ids) != 0) return owners;
  std::vector<std::string> targets;
  for (unsigned long id : ids) {
    ProcessDirectory process;
    targets.clear();
    if (process.Open(id) != 0 || process.ListDescriptorTargets(&targets) != 0) continue;
    std::string executable;
    bool named = false;
    for (const std::string& target : targets) {
      uint64_t inode;
      if (!IsSocketLink(target, &inode) || wanted.count(inode) == 0) continue;
      // The executable is read only for a process that owns a wanted socket, and only once per
      // process.
      if (!named) {
        executable = process.Executable();
        named = true;
      }
      // When several processes hold the same socket, the one listed last keeps it.
      owners[inode] = SocketOwner{static_cast<int>(id), executable};
    }
  }
  return owners;
}

// The outcome of the first read under the live TcpTableSnapshot.
struct Snapshot {
  std::mutex lock;
  // open is true while a TcpTableSnapshot lives; taken becomes true once this span's read has been
  // made.
  bool open = false;
  bool taken = false;
  std::string path;  // /proc/net/tcp under the host root of the read
  int error = 0;
  std::string badLine;
  std::vector<TcpTableRow> rows;
};

Snapshot& TheSnapshot() {
  static Snapshot snapshot;
  return snapshot;
}

auto SortKey(const TcpTableRow& row) {
  // false sorts before true, so rows shown as IPv4 come first, then rows are ordered by local and
  // remote address bytes and port.
  return std::tie(row.printedAsIPv6, row.localBytes, row.localPort, row.remoteBytes,
                  row.remotePort);
}

}  // namespace

// Appends to rows without clearing them, so tcp6 rows follow tcp rows. On a bad line, the rows
// before it stay appended and false is returned.
bool ParseTcpTable(std::string_view text, std::vector<TcpTableRow>* rows, std::string* badLine) {
  size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    const bool heading = first && IsHeading(line);
    first = false;
    // Blank lines are skipped, including one holding only "\r".
    if (heading || line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    TcpTableRow row;
    if (!ParseRow(line, &row)) {
      *badLine = std::string(line);
      return false;
    }
    rows->push_back(std::move(row));
  }
  return true;
}

// The file holds "Ip:" lines in pairs, names first and values second; the value under OutRequests
// is taken from the first pair only.
bool ParseOutRequests(std::string_view text, uint64_t* count) {
  std::vector<std::string_view> names;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.substr(0, 3) != "Ip:") continue;
    const std::vector<std::string_view> fields = Fields(line.substr(3));
    if (names.empty()) {
      names = fields;
      if (names.empty()) return false;
      continue;
    }
    const auto column = std::find(names.begin(), names.end(), "OutRequests");
    const size_t index = static_cast<size_t>(column - names.begin());
    return column != names.end() && index < fields.size() && ParseDecimal(fields[index], count);
  }
  return false;
}

namespace {

int ReadTcpTableNow(std::vector<TcpTableRow>* rows, std::string* badLine) {
  rows->clear();
  std::string text;
  if (int error = ReadWholeFile(HostPath("/proc/net/tcp"), &text); error != 0) return error;
  if (!ParseTcpTable(text, rows, badLine)) return EINVAL;
  // No tcp6 file: IPv6 is off, so there are no IPv6 rows.
  if (ReadWholeFile(HostPath("/proc/net/tcp6"), &text) == 0 &&
      !ParseTcpTable(text, rows, badLine)) {
    return EINVAL;
  }
  std::unordered_set<uint64_t> inodes;
  for (const TcpTableRow& row : *rows) {
    if (row.inode != 0) inodes.insert(row.inode);
  }
  const std::unordered_map<uint64_t, SocketOwner> owners = SocketOwners(inodes);
  for (TcpTableRow& row : *rows) {
    const auto owner = owners.find(row.inode);
    if (owner == owners.end()) continue;
    row.pid = owner->second.pid;
    row.processName = owner->second.executable;
  }
  // stable_sort keeps file order among rows with equal keys.
  std::stable_sort(rows->begin(), rows->end(), [](const TcpTableRow& a, const TcpTableRow& b) {
    return SortKey(a) < SortKey(b);
  });
  return 0;
}

}  // namespace

int ReadTcpTable(std::vector<TcpTableRow>* rows, std::string* badLine) {
  Snapshot& snapshot = TheSnapshot();
  std::unique_lock<std::mutex> guard(snapshot.lock);
  if (!snapshot.open) {
    // The mutex is released first, so reads made without a snapshot do not wait on each other.
    guard.unlock();
    return ReadTcpTableNow(rows, badLine);
  }
  std::string path = HostPath("/proc/net/tcp");
  // The read happens under the mutex, so only the first caller reads; a change of host root since
  // then forces a new read.
  if (!snapshot.taken || snapshot.path != path) {
    // A failure is stored too, and each later caller gets the same error.
    snapshot.error = ReadTcpTableNow(&snapshot.rows, &snapshot.badLine);
    snapshot.path = std::move(path);
    snapshot.taken = true;
  }
  *rows = snapshot.rows;
  // badLine is filled only for a parse failure.
  if (snapshot.error == EINVAL) *badLine = snapshot.badLine;
  return snapshot.error;
}

TcpTableSnapshot::TcpTableSnapshot() {
  Snapshot& snapshot = TheSnapshot();
  const std::lock_guard<std::mutex> guard(snapshot.lock);
  snapshot.open = true;
  // Clearing taken makes each new snapshot read afresh.
  snapshot.taken = false;
}

TcpTableSnapshot::~TcpTableSnapshot() {
  Snapshot& snapshot = TheSnapshot();
  const std::lock_guard<std::mutex> guard(snapshot.lock);
  snapshot.open = false;
  snapshot.taken = false;
  snapshot.rows.clear();
}

int ReadOutRequests(uint64_t* count) {
  std::string text;
  if (int error = ReadWholeFile(HostPath("/proc/net/snmp"), &text); error != 0) return error;
  // A missing OutRequests column or a value that does not parse gives EINVAL.
  return ParseOutRequests(text, count) ? 0 : EINVAL;
}

}  // namespace kw::platform
