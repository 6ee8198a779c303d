#include "monitoring/NetworkServicesProvider.h"

#include "foundation/Exception.h"

namespace kw {
namespace {

const char kGetFailure[] = "Error during call to NetworkServicesProvider::Get().";

}  // namespace

NetworkServicesProvider::NetworkServicesProvider() {
  SetName("NetworkServices");
  SetType("NetworkServices");
}

NetworkServicesProvider::NetworkServicesProvider(const NetworkServicesProvider& other)
    : InformationProvider(other) {}

NetworkServicesProvider& NetworkServicesProvider::operator=(const NetworkServicesProvider&) {
  throw NotImplementedException(String("Copying NetworkServicesProviders is not supported."));
}

List<NewString> NetworkServicesProvider::Get(const NewString& item, const AttributeList&) {
  throw ItemNotFoundException(String(kGetFailure) + String("Item was: '") + String(item) + String("'"));
}

}  // namespace kw
