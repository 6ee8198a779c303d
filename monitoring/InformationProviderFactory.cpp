/*
 * Holds the process-wide factory of provider prototypes. GetProvider returns the shared prototype
 * and CreateProvider a fresh copy, both cast from the Factory base. Populate adds the two built-in
 * providers.
 */
#include "monitoring/InformationProviderFactory.h"

#include "monitoring/EnvironmentInformationProvider.h"
#include "monitoring/NetworkServicesProvider.h"

namespace kw {

InformationProviderFactory& InformationProviderFactory::Instance() {
  static InformationProviderFactory instance;
  return instance;
}

InformationProvider* InformationProviderFactory::GetProvider(const String& name) {
  return static_cast<InformationProvider*>(Get(name));
}

std::unique_ptr<InformationProvider> InformationProviderFactory::CreateProvider(const String& name) {
  return std::unique_ptr<InformationProvider>(static_cast<InformationProvider*>(Create(name).release()));
}

void InformationProviderFactory::Register(const InformationProvider& provider) {
  // Filling in the built-ins first lets a registered provider replace a built-in one of the same
  // name.
  EnsurePopulated();
  AddPrototype(provider, true);
}

void InformationProviderFactory::Populate() {
  AddPrototype(NetworkServicesProvider());
  AddPrototype(EnvironmentInformationProvider());
}

}  // namespace kw
