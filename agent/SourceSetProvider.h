#pragma once

// The "SourceSets" provider: sets of folders and registry locations read as
// one item list, so that one monitor watches many places.
//
//   "Folder Set Contents"      parameter "Directories": the entries of every
//                              folder, each with its full path
//   "Registry Key Set Values"  parameter "Locations": for each directory, the
//                              directory + "/" + each item of the registry
//                              key over it (under HKEY_LOCAL_MACHINE)
//
// The paths are the host's (as configured); they are read, and items and
// members named, under the host root (platform/HostRoot.h).
//
// Both parameters are a serialized attribute list of the paths
// (MakeParameters writes it). Every member is tried on every cycle; one that
// cannot be read is left out of the list instead of failing the whole cycle,
// with one event-log line when it starts failing ("Not watched: ...") and
// one when it comes back ("Now watched: ..."). Copies share that memory, so
// the copy the factory keeps and the agent's own tell the same story, and
// Gaps gives the members not read now.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "agent/AgentTree.h"
#include "monitoring/InformationProvider.h"

namespace kw::agent {

class SourceSetProvider : public InformationProvider {
 public:
  using EventSink = std::function<void(const std::string&)>;

  // Members in knownGaps (named "folder '<path>'" or "location '<path>'")
  // were already reported as not watched.
  SourceSetProvider(EventSink events, const std::vector<WatchGap>& knownGaps);
  SourceSetProvider* Clone() const override { return new SourceSetProvider(*this); }

  using InformationProvider::Get;
  List<NewString> Get(const NewString& item, const AttributeList& parameters) override;

  // The members not read now, by name, each with the reason told when it
  // started failing. Any thread.
  std::vector<WatchGap> Gaps() const;

  // The monitor's parameters text: the attribute name ("Directories" or
  // "Locations") holding the serialized list of paths.
  static std::string MakeParameters(const std::string& name, const std::vector<std::string>& paths);
  // The registry location of a directory ("HKEY_LOCAL_MACHINE\etc\cron.d").
  static std::string RegistryLocation(const std::string& directory);
  // How a member is named in the event log.
  static std::string FolderName(const std::string& path) { return "folder '" + path + "'"; }
  static std::string LocationName(const std::string& path) { return "location '" + path + "'"; }

 private:
  struct Memory {
    std::mutex mutex;
    std::map<std::string, std::string> failing;  // name -> reason
  };
  // Tells the event log when a member's state changed.
  void Note(const std::string& what, const std::string& failure);
  std::vector<std::string> Paths(const AttributeList& parameters, const char* name) const;

  EventSink events_;
  std::shared_ptr<Memory> memory_;
};

}  // namespace kw::agent
