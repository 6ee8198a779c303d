#pragma once

// The provider "Environment": the host's processes, memory use, time,
// folder contents and registry values.
//
//   EnvironmentInformationProvider environment;
//   List<NewString> processes = environment.Get("Processes");   // "path:owner" items
//   AttributeList parameters;
//   parameters.Add("Directory", "/etc");
//   List<NewString> files = environment.Get("Folder Contents", parameters);
//
// The provider has no state; Get may run on several threads at once.

#include "monitoring/InformationProvider.h"

namespace kw {

class EnvironmentInformationProvider : public InformationProvider {
 public:
  EnvironmentInformationProvider();
  EnvironmentInformationProvider* Clone() const override {
    return new EnvironmentInformationProvider(*this);
  }

  using InformationProvider::Get;
  // Items "Processes", "Memory Utilization", "System Time", "Folder Contents"
  // and "Registry Key Values" (the last two read the parameter "Directory").
  // Failures: an ItemNotFoundException (an unknown item among them) becomes
  // NotInitializedException "Error during call to
  // EnvironmentInformationProvider::Get()." with it as cause; any other
  // failure an Exception with that text and the cause.
  List<NewString> Get(const NewString& item, const AttributeList& parameters) override;
};

}  // namespace kw
