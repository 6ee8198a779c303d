#pragma once

// The providers that monitors name: "NetworkServices"
// (NetworkServicesProvider) and "Environment"
// (EnvironmentInformationProvider), added in that order without replacing a
// provider already registered under the name.
//
//   InformationProvider* environment = InformationProviderFactory::Instance().GetProvider("Environment");
//   List<NewString> items = environment->Get("Memory Utilization");
//
// The registered providers are shared by every caller (and thread); a caller
// that wants its own copy takes CreateProvider.

#include <memory>

#include "monitoring/InformationProvider.h"
#include "serialization/Factory.h"

namespace kw {

class InformationProviderFactory : public Factory {
 public:
  InformationProviderFactory() : Factory(String("InformationProviderFactory")) {}
  // The process-wide instance.
  static InformationProviderFactory& Instance();

  // The registered provider of that name, shared, not owned by the caller.
  // Unknown names fail with ItemNotFoundException "Item \"name\" not found
  // in factory class \"InformationProviderFactory\". ".
  InformationProvider* GetProvider(const String& name);
  // A new copy of the provider of that name; fails as GetProvider.
  std::unique_ptr<InformationProvider> CreateProvider(const String& name);
  // Adds a copy of provider under its object name, replacing one of that
  // name. For providers made outside this folder (the agent's); call it
  // before monitors use the factory.
  void Register(const InformationProvider& provider);

 private:
  void Populate() override;
};

}  // namespace kw
