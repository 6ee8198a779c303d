#pragma once

// The provider "Environment": the host's processes, memory use, time,
// folder contents and registry values, and the host facts behind them.
//
//   EnvironmentInformationProvider environment;
//   List<NewString> processes = environment.Get("Processes");   // "path:owner" items
//   AttributeList parameters;
//   parameters.Add("Directory", "/etc");
//   List<NewString> files = environment.Get("Folder Contents", parameters);
//
// Processes are read from /proc under the host root: the executable's path
// from /proc/PID/exe, the owner from the real uid of /proc/PID/status, both
// through one open /proc/PID directory. The provider has no state; every
// operation may run on several threads at once.

#include <cstdint>

#include "foundation/Integer.h"
#include "foundation/Time.h"
#include "monitoring/InformationProvider.h"

namespace kw {

// The operating-system version record of GetOSVersion.
struct OSVersion {
  // The platform code callers compare: 0 and 1 stand for the original
  // platform's old releases, 5 for its later ones; Linux is kLinux.
  static constexpr int kLinux = 2;
  int platformCode = kLinux;
  unsigned majorVersion = 0;  // the kernel's major version
  String release;             // the kernel's release text
};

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

  // One item per numeric /proc entry: the executable's path, with
  // withOwner ":" + the owner's account name; "(Unknown process (pid=N))"
  // when the path cannot be read. Each uid is looked up once per call.
  static List<NewString> ListProcesses(bool withOwner);
  // The executable's full path; empty when it cannot be read.
  static NewString GetProcessName(unsigned long id);
  // The account name of the process's real uid; the uid in decimal when no
  // account has it; empty when the process cannot be opened (it ended).
  // Failures: SecurityException when the status may not be read,
  // IOException for other failures of reading it or of the account lookup.
  static NewString GetProcessOwner(unsigned long id);
  // The percentage of the commit limit in use (see MemoryInformation).
  static Integer GetMemoryUtilization();
  // Memory and swap in whole MiB.
  static Integer GetPageFileMegabytes();
  static Time GetSystemTime();
  // Whole seconds since the system started.
  static uint64_t GetUptimeSeconds();
  // The entry names of the folder path ("." and ".." left out), with
  // fullPath each preceded by path in "/" form. Fails as Folder::List.
  static List<NewString> ListFolder(const NewString& path, bool fullPath);
  // The library's directory, ending with "/".
  static NewString GetModuleDirectory();
  // The value of environment variable name; a missing one fails with
  // ItemNotFoundException "String <name> was not found in the environment."
  static String GetEnvironmentValue(const String& name);
  // The running system's version; a failing query is an Exception.
  static OSVersion GetOSVersion();
  // The library's version ("1.0.0.0"); with the product name
  // "Kestrelward Lanthor v.1.0.0.0".
  static NewString GetVersionText(bool withProductName);

 private:
  static NewString GetModulePath();
  static List<NewString> FolderContents(const AttributeList& parameters);
  static List<NewString> RegistryKeyValues(const AttributeList& parameters);
  List<NewString> Items(const NewString& item, const AttributeList& parameters) const;
};

}  // namespace kw
