/*
 * Serves folder-set contents and registry-key-set values from the paths named in the parameters.
 * Each path is resolved under the host root and read on its own, so a failure drops only that
 * member. Failures live in a mutex-guarded map shared by all clones, and Note logs an event only
 * when a member starts or stops failing.
 */
#include "agent/SourceSetProvider.h"

#include <unordered_set>

#include "agent/FailureText.h"
#include "foundation/Exception.h"
#include "host/Folder.h"
#include "monitoring/EnvironmentInformationProvider.h"
#include "monitoring/RegistryAccess.h"
#include "platform/HostRoot.h"
#include "serialization/Attribute.h"
#include "serialization/AttributeList.h"
#include "serialization/ParserFactory.h"
#include "serialization/TextView.h"

namespace kw::agent {
namespace {

// These are the only item names Get accepts; any other name throws ItemNotFoundException.
const char kFolderItem[] = "Folder Set Contents";
const char kRegistryItem[] = "Registry Key Set Values";

// Adds items not yet in the list (the union of the members).
void AddAll(const List<NewString>& items, const std::string& prefix,
            std::unordered_set<std::string>* seen, List<NewString>* list) {
  // text is the prefix plus the item. seen spans the whole Get call, so the same prefixed item
  // from a location listed twice is added once.
  std::string text;
  for (const NewString& item : items) {
    text.assign(prefix);
    if (item.Length() > 0) text.append(item.Data(), static_cast<size_t>(item.Length()));
    if (!seen->insert(text).second) continue;
    list->Append(NewString(text.data(), unsigned(text.size())));
  }
}

// Moves the lists' items into list, in their order: thousands of folder items
// in a cycle, each moved once.
void AppendAll(std::vector<List<NewString>>&& lists, List<NewString>* list) {
  // Reserving the summed count once avoids regrowth while thousands of items are appended.
  unsigned total = 0;
  for (const List<NewString>& items : lists) total += items.Count();
  list->EnsureSize(total);
  for (List<NewString>& items : lists) {
    for (NewString& item : items) list->Append(std::move(item));
  }
}

}  // namespace

SourceSetProvider::SourceSetProvider(EventSink events, const std::vector<WatchGap>& knownGaps)
    : events_(std::move(events)), memory_(std::make_shared<Memory>()) {
  SetName("SourceSets");
  // Seeding with known gaps keeps Note silent for members already reported. emplace keeps the
  // first reason when a name repeats.
  for (const WatchGap& gap : knownGaps) memory_->failing.emplace(gap.what, gap.reason);
}

std::vector<WatchGap> SourceSetProvider::Gaps() const {
  std::lock_guard<std::mutex> lock(memory_->mutex);
  std::vector<WatchGap> gaps;
  for (const auto& [what, reason] : memory_->failing) gaps.push_back({what, reason});
  return gaps;
}

std::string SourceSetProvider::MakeParameters(const std::string& name,
                                              const std::vector<std::string>& paths) {
  const SerializationParser& parser = ParserFactory::ParserOrDefault(nullptr);
  AttributeList list;
  // Keys are the indexes: "Directories" with {"/etc", "/var"} gives 0=/etc and 1=/var under
  // Directories.
  for (size_t i = 0; i < paths.size(); ++i) {
    list.Add(TextOf(std::to_string(i)), TextOf(paths[i]));
  }
  return std::string(ViewOf(
      parser.WriteAttribute(Attribute(TextOf(name), parser.WriteAttributeList(list)))));
}

std::string SourceSetProvider::RegistryLocation(const std::string& directory) {
  std::string location = "HKEY_LOCAL_MACHINE";
  // For example, "/etc/cron.d" becomes "HKEY_LOCAL_MACHINE\etc\cron.d".
  for (char c : directory) location += c == '/' ? '\\' : c;
  return location;
}

std::vector<std::string> SourceSetProvider::Paths(const AttributeList& parameters,
                                                  const char* name) const {
  const AttributeList list = ParserFactory::ParserOrDefault(nullptr).ReadAttributeList(
      parameters.Find(String(name)).GetValue());
  std::vector<std::string> paths;
  // Only the values are kept, in list order; the index keys are not read.
  for (int i = 0; i < list.Count(); ++i) paths.emplace_back(ViewOf(list.Get(i).GetValue()));
  return paths;
}

void SourceSetProvider::Note(const std::string& what, const std::string& failure) {
  bool changed;
  {
    std::lock_guard<std::mutex> lock(memory_->mutex);
    // changed is true only when a member enters or leaves the map. A member that fails again with
    // a new reason keeps its first reason and logs nothing.
    changed = failure.empty() ? memory_->failing.erase(what) > 0
                              : memory_->failing.emplace(what, failure).second;
  }
  if (!changed || !events_) return;
  events_(failure.empty() ? "Now watched: " + what + "."
                          : "Not watched: " + what + " (" + failure + ").");
}

List<NewString> SourceSetProvider::Get(const NewString& item, const AttributeList& parameters) {
  const std::string wanted(ViewOf(item));
  const bool folders = wanted == kFolderItem;
  if (!folders && wanted != kRegistryItem) {
    throw ItemNotFoundException(
        TextOf("Error during call to SourceSetProvider::Get().Item was: '" + wanted + "'"));
  }
  List<NewString> list;
  std::unordered_set<std::string> seen;
  std::vector<List<NewString>> folderItems;
  for (const std::string& path : Paths(parameters, folders ? "Directories" : "Locations")) {
    // Items name the files where they are: under the host root.
    const std::string resolved = platform::HostPath(path);
    const std::string what = folders ? FolderName(resolved) : LocationName(resolved);
    std::string failure;
    try {
      if (folders) {
        // The added slash makes "/etc" and "/etc/" the same folder.
        const std::string folder = resolved.back() == '/' ? resolved : resolved + "/";
        // Every item of a folder begins with the folder's path, so the items
        // of different folders differ, and a folder named twice is listed once.
        const String directory = Folder().MakePath(TextOf(folder));
        if (seen.insert(std::string(ViewOf(directory))).second) {
          folderItems.push_back(EnvironmentInformationProvider::ListFolder(TextOf(folder), true));
        }
      } else {
        // The registry's root key resolves under the host root by itself.
        RegistryAccess registry;
        // The key is found from the configured path, while items are prefixed with the resolved
        // path.
        AddAll(registry.GetValues(TextOf(RegistryLocation(path))),
               resolved.back() == '/' ? resolved : resolved + "/", &seen, &list);
      }
    } catch (...) {
      failure = FailureText(std::current_exception());
      // An exception without text still records a reason, so the member enters the failing map.
      if (failure.empty()) failure = "cannot be read";
    }
    // An empty failure clears the member, logging "Now watched" if it was failing.
    Note(what, failure);
  }
  // Folder listings are moved in, in path order, only after every path has been tried.
  if (folders) AppendAll(std::move(folderItems), &list);
  return list;
}

}  // namespace kw::agent
