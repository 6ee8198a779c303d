#pragma once

// The provider "NetworkServices": listening sockets, established
// connections, the outgoing datagram rate and the accounts of the host.
//
//   NetworkServicesProvider network;
//   List<NewString> users = network.Get("System Users");          // etc/passwd names
//   List<NewString> peers = network.Get("TCP Established Sockets");
//   // "host.example:443:/usr/bin/curl" (the address when it has no name)
//
// The network queries go to one WinsockSocketImpl; copies get a copy of it.
// Accounts come from etc/passwd and the utmp file under the host root.
// Get may run on several threads at once; the datagram rate keeps its
// previous sample, so its calls are serialised.

#include <mutex>
#include <string>

#include "foundation/IPAddress.h"
#include "monitoring/InformationProvider.h"
#include "net/WinsockSocketImpl.h"
#include "serialization/AttributeList.h"

namespace kw {

class NetworkServicesProvider : public InformationProvider {
 public:
  NetworkServicesProvider();
  NetworkServicesProvider(const NetworkServicesProvider& other);
  // Fails with NotImplementedException "Copying NetworkServicesProviders is
  // not supported."
  NetworkServicesProvider& operator=(const NetworkServicesProvider& other);
  NetworkServicesProvider* Clone() const override { return new NetworkServicesProvider(*this); }

  using InformationProvider::Get;
  // Items "TCP Listening Sockets", "TCP Established Sockets", "IP
  // Transmission Rate", "System Users" and "LoggedOn Users". An unknown item
  // fails with ItemNotFoundException "Error during call to
  // NetworkServicesProvider::Get().Item was: '<item>'"; an item's failure
  // becomes NotInitializedException (from ItemNotFoundException) or
  // Exception with that first text and the failure as cause.
  List<NewString> Get(const NewString& item, const AttributeList& parameters) override;

  // The local host name.
  String GetHostName();
  // The host and domain information lists of the socket implementation; the
  // first attribute of GetHostInfo names the host.
  AttributeList GetDomainInfo();
  AttributeList GetHostInfo();
  // The address of a host name, or of the host of a URL ("scheme://...").
  IPAddress ResolveAddress(const String& hostOrURL);
  // The hardware address of each interface but loopback, bytes "%02x"
  // joined by "-".
  List<NewString> GetLocalMACAddresses();
  // The account names of the local password file, in file order. Only the
  // local machine (server "" or the host name) is served; otherwise, and
  // when the file cannot be read: IOException "A system error has occurred".
  List<NewString> ListUsers(const String& server);
  // The user names of the logged-on user records, duplicates kept; no
  // record file means nobody. No right to read it: IOException "An access
  // violation has occurred.\tMust be Administrator."; another server or
  // failure: IOException "A system error has occurred.".
  List<NewString> ListLoggedOnUsers(const String& server);
  // The established connections, each remote address replaced by its name
  // ("address:port", with details ":" + the owner's path). An address
  // without a name keeps its text; each address is looked up once per call.
  List<NewString> ListEstablishedConnections(bool details);

  // The text of one hardware address: bytes "%02x" joined by "-".
  static NewString FormatMACAddress(const std::string& bytes);

 private:
  bool IsLocalServer(const String& server);
  List<NewString> Items(const NewString& item);
  List<NewString> TransmissionRate();

  WinsockSocketImpl socket_;
  std::mutex rateLock_;
};

}  // namespace kw
