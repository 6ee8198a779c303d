#include "agent/AgentVersion.h"

#include "agent/StandardText.h"
#include "monitoring/EnvironmentInformationProvider.h"

namespace kw::agent {

std::string ProductVersionText() {
  return ToStandard(EnvironmentInformationProvider::GetVersionText(true));
}

std::string AgentVersionText() {
  return std::string("kestrelward-agent ") + KW_VERSION_STRING + " (" + ProductVersionText() + ")";
}

}  // namespace kw::agent
