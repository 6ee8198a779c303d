#pragma once

// The provider "NetworkServices": listening sockets, established
// connections, the outgoing datagram rate and the accounts of the host.
//
//   NetworkServicesProvider network;
//   List<NewString> users = network.Get("System Users");

#include "monitoring/InformationProvider.h"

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
};

}  // namespace kw
