#include "monitoring/NetworkServicesProvider.h"

#include <cerrno>
#include <unordered_map>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "host/PasswordFile.h"
#include "host/UtmpFile.h"
#include "net/URL.h"
#include "platform/NetworkInterfaces.h"
#include "platform/UtmpLayout.h"

namespace kw {
namespace {

const char kGetFailure[] = "Error during call to NetworkServicesProvider::Get().";

class UnknownItem {};

std::string StdText(const String& text) {
  return std::string(text.Data() == nullptr ? "" : text.Data(), static_cast<size_t>(text.Length()));
}

}  // namespace

NetworkServicesProvider::NetworkServicesProvider() {
  SetName("NetworkServices");
  SetType("NetworkServices");
}

NetworkServicesProvider::NetworkServicesProvider(const NetworkServicesProvider& other)
    : InformationProvider(other), socket_(other.socket_) {}

NetworkServicesProvider& NetworkServicesProvider::operator=(const NetworkServicesProvider&) {
  throw NotImplementedException(String("Copying NetworkServicesProviders is not supported."));
}

List<NewString> NetworkServicesProvider::Get(const NewString& item, const AttributeList&) {
  try {
    return Items(item);
  } catch (const UnknownItem&) {
    // The provider's own unknown-item failure passes out as it is.
    throw ItemNotFoundException(String(kGetFailure) + String("Item was: '") + String(item) + String("'"));
  } catch (const ItemNotFoundException& cause) {
    NotInitializedException failure{String(kGetFailure)};
    failure += cause;
    throw failure;
  } catch (const Exception& cause) {
    Exception failure{String(kGetFailure)};
    failure += cause;
    throw failure;
  }
}

List<NewString> NetworkServicesProvider::Items(const NewString& item) {
  if (item == "TCP Listening Sockets") return socket_.GetListeningPorts(true);
  if (item == "TCP Established Sockets") return ListEstablishedConnections(true);
  if (item == "IP Transmission Rate") return TransmissionRate();
  if (item == "System Users") return ListUsers(String());
  if (item == "LoggedOn Users") return ListLoggedOnUsers(String());
  throw UnknownItem();
}

List<NewString> NetworkServicesProvider::TransmissionRate() {
  // The rate is computed from the previous sample: one caller at a time.
  std::lock_guard<std::mutex> guard(rateLock_);
  return socket_.GetOutgoingDatagramRate();
}

String NetworkServicesProvider::GetHostName() { return socket_.GetHostName(); }

AttributeList NetworkServicesProvider::GetDomainInfo() { return socket_.GetDomainInfo(); }

AttributeList NetworkServicesProvider::GetHostInfo() { return socket_.GetHostInfo(); }

IPAddress NetworkServicesProvider::ResolveAddress(const String& hostOrURL) {
  const std::string text = StdText(hostOrURL);
  if (text.find("://") != std::string::npos) return socket_.Resolve(URL(hostOrURL).GetHost());
  return socket_.Resolve(hostOrURL);
}

NewString NetworkServicesProvider::FormatMACAddress(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  NewString text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) text.Append('-');
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    text.Append(kDigits[byte >> 4]).Append(kDigits[byte & 0xF]);
  }
  return text;
}

List<NewString> NetworkServicesProvider::GetLocalMACAddresses() {
  std::vector<std::string> addresses;
  if (platform::ListHardwareAddresses(&addresses) != 0) {
    throw IOException(String(
        "Error during a call to NetworkServicesProvider::GetLocalMACAddresses(): Could not retrieve MAC address."));
  }
  List<NewString> items;
  for (const std::string& address : addresses) items.Append(FormatMACAddress(address));
  return items;
}

bool NetworkServicesProvider::IsLocalServer(const String& server) {
  return server.Length() == 0 || server == socket_.GetHostName();
}

List<NewString> NetworkServicesProvider::ListUsers(const String& server) {
  if (!IsLocalServer(server)) throw IOException(String("A system error has occurred"));
  try {
    return PasswordFile::ReadUserNames();
  } catch (const Exception& cause) {
    IOException failure(String("A system error has occurred"));
    failure += cause;
    throw failure;
  }
}

List<NewString> NetworkServicesProvider::ListLoggedOnUsers(const String& server) {
  if (!IsLocalServer(server)) throw IOException(String("A system error has occurred."));
  std::string records;
  const int error = UtmpFile::ReadRecords(&records);
  if (error == EACCES || error == EPERM) {
    throw IOException(String("An access violation has occurred.\tMust be Administrator."));
  }
  if (error != 0) throw IOException(String("A system error has occurred."));
  return UtmpFile::ParseLoggedOnUsers(records, platform::SystemUtmpLayout());
}

List<NewString> NetworkServicesProvider::ListEstablishedConnections(bool details) {
  const std::vector<TcpConnectionEntry> rows = socket_.GetTcpConnections(5);
  std::unordered_map<std::string, String> names;
  List<NewString> items;
  for (const TcpConnectionEntry& row : rows) {
    const std::string address = StdText(row.remoteAddress);
    auto known = names.find(address);
    if (known == names.end()) {
      String name = row.remoteAddress;
      try {
        name = socket_.ReverseLookup(row.remoteAddress);
      } catch (const Exception&) {
        // A peer without a reverse name is still a peer: keep its address.
      }
      known = names.emplace(address, name).first;
    }
    TextBuilder text(64);
    text.Add(known->second).Add(':').AddNumber(row.remotePort.Get());
    if (details) text.Add(':').Add(row.processName);
    items.Append(NewString(text.ToString()));
  }
  return items;
}

}  // namespace kw
