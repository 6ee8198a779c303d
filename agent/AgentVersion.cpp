/*
 * Builds the version texts from the library's product version text and the build's
 * KW_VERSION_STRING, putting the product text in parentheses after the program name.
 */
#include "agent/AgentVersion.h"

#include "monitoring/EnvironmentInformationProvider.h"
#include "serialization/TextView.h"

namespace kw::agent {

std::string ProductVersionText() {
  return std::string(ViewOf(EnvironmentInformationProvider::GetVersionText(true)));
}

std::string AgentVersionText() {
  return std::string("kestrelward-agent ") + KW_VERSION_STRING + " (" + ProductVersionText() + ")";
}

}  // namespace kw::agent
