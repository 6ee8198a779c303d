#include "monitoring/EnvironmentInformationProvider.h"

#include "foundation/Exception.h"

namespace kw {
namespace {

const char kGetFailure[] = "Error during call to EnvironmentInformationProvider::Get().";

}  // namespace

EnvironmentInformationProvider::EnvironmentInformationProvider() {
  SetName("Environment");
  SetType("Environment");
}

List<NewString> EnvironmentInformationProvider::Get(const NewString& item, const AttributeList&) {
  try {
    throw ItemNotFoundException(String(kGetFailure) + String("Item was: '") + String(item) + String("'"));
  } catch (const ItemNotFoundException& cause) {
    NotInitializedException failure{String(kGetFailure)};
    failure += cause;
    throw failure;
  }
}

}  // namespace kw
