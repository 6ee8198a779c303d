/*
 * Answers the "Environment" provider's items by matching the item name and calling a host reader,
 * and also offers static host queries that need no provider object. Get wraps Items so that each
 * Exception-derived failure carries the Get failure text: an unknown item becomes
 * NotInitializedException, and any other becomes a plain Exception. Listing processes walks the
 * process ids and opens each process directory once. From it the walk reads the executable path
 * and, if asked, the owner, through one OwnerNames cache per call that maps each uid to an account
 * name. Folder and registry items take their target from the "Directory" parameter.
 */
#include "monitoring/EnvironmentInformationProvider.h"

#include <cerrno>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "host/Folder.h"
#include "host/MemoryInformation.h"
#include "host/ProcessStatus.h"
#include "monitoring/RegistryAccess.h"
#include "net/URL.h"
#include "platform/Environment.h"
#include "platform/ModuleDirectory.h"
#include "platform/ProcessFiles.h"
#include "platform/SystemInformation.h"
#include "platform/UserAccounts.h"
#include "serialization/AttributeList.h"

namespace kw {
namespace {

// Leading text of every failure Get rethrows; Items also starts the unknown-item message with it.
const char kGetFailure[] = "Error during call to EnvironmentInformationProvider::Get().";
const char kOwnerFailure[] = "Error during a call  to EnvironmentInformationProvider::GetProcessOwner().";

// Account names by uid, looked up once per walk.
class OwnerNames {
 public:
  // A cache hit returns the stored text; otherwise the uid is looked up once. ENOENT falls back to
  // the decimal uid (uid 100000 gives "100000") and that fallback is cached too. Any other error
  // throws and caches nothing.
  NewString NameOf(uint32_t uid) {
    auto known = names_.find(uid);
    if (known != names_.end()) return known->second;
    std::string name;
    const int error = platform::UserNameOf(uid, &name);
    if (error == ENOENT) {
      name = std::to_string(uid);  // no account: a uid of a user namespace, say
    } else if (error != 0) {
      throw IOException(String(kOwnerFailure) + String(" Error was during LookupAccountSid(). Windows says: ") +
                        Integer(error).ToString());
    }
    NewString text(name.data(), static_cast<unsigned>(name.size()));
    names_.emplace(uid, text);
    return text;
  }

 private:
  // Lives as long as its OwnerNames, that is one ListProcesses call or one GetProcessOwner call.
  std::unordered_map<uint32_t, NewString> names_;
};

// Both values mean the process went away between listing and reading it, so callers treat that as
// "no owner" rather than as a failure.
bool ProcessEnded(int error) { return error == ENOENT || error == ESRCH; }

// The owner of the process open in directory; empty when it has ended.
NewString OwnerOf(const platform::ProcessDirectory& directory, OwnerNames& names) {
  std::string status;
  const int error = directory.ReadStatus(&status);
  // A process that exits mid-walk gives an empty owner, so the listing shows "path:" instead of
  // failing as a whole.
  if (ProcessEnded(error)) return NewString();
  if (error == EACCES) throw SecurityException(String("Could not gain access during a call to OpenProcess()."));
  if (error != 0) {
    throw IOException(String(kOwnerFailure) + String(" Error was during OpenProcess(). Windows says: ") +
                      Integer(error).ToString());
  }
  // A status text without a real uid also gives an empty owner rather than a failure.
  const std::optional<uint32_t> uid = ProcessStatus::RealUid(status);
  if (!uid) return NewString();
  return names.NameOf(*uid);
}

// For id 42 this gives "(Unknown process (pid=42))".
NewString UnknownProcess(unsigned long id) {
  TextBuilder text;
  text.Add("(Unknown process (pid=").AddNumber(static_cast<long long>(id)).Add("))");
  return NewString(text.ToString());
}

NewString Text(const std::string& text) {
  return NewString(text.data(), static_cast<unsigned>(text.size()));
}

const String& DirectoryParameter(const AttributeList& parameters) {
  return parameters.Find(String("Directory")).GetValue();
}

}  // namespace

EnvironmentInformationProvider::EnvironmentInformationProvider() {
  SetName("Environment");
  SetType("Environment");
}

// Handlers are tried in order, so the ItemNotFoundException one must stay above the general
// Exception one. Throws not derived from Exception pass through unwrapped.
List<NewString> EnvironmentInformationProvider::Get(const NewString& item,
                                                    const AttributeList& parameters) {
  try {
    return Items(item, parameters);
  } catch (const ItemNotFoundException& cause) {
    NotInitializedException failure{String(kGetFailure)};
    // The original failure is kept as the cause of the rethrown one.
    failure += cause;
    throw failure;
  } catch (const Exception& cause) {
    Exception failure{String(kGetFailure)};
    failure += cause;
    throw failure;
  }
}

List<NewString> EnvironmentInformationProvider::Items(const NewString& item,
                                                      const AttributeList& parameters) const {
  // Processes are always listed with owners; the memory and time items are one-element lists
  // holding the value's text.
  if (item == "Processes") return ListProcesses(true);
  if (item == "Memory Utilization") return List<NewString>(NewString(GetMemoryUtilization().ToString()));
  if (item == "System Time") return List<NewString>(NewString(GetSystemTime().ToString()));
  if (item == "Folder Contents") return FolderContents(parameters);
  if (item == "Registry Key Values") return RegistryKeyValues(parameters);
  // Get catches this and turns it into NotInitializedException.
  throw ItemNotFoundException(String(kGetFailure) + String("Item was: '") + String(item) + String("'"));
}

List<NewString> EnvironmentInformationProvider::FolderContents(const AttributeList& parameters) {
  // The URL expands a "%NAME%" reference and gives the directory with its
  // final "/".
  const URL location(String("FILE:///") + DirectoryParameter(parameters) + String("/foobar"));
  // The "foobar" file name exists only to be dropped: the directory part ends with "/". ListFolder
  // with fullPath then puts it before each entry name, so "/etc" yields entries like "/etc/hosts".
  return ListFolder(NewString(location.GetDirectory()), true);
}

List<NewString> EnvironmentInformationProvider::RegistryKeyValues(const AttributeList& parameters) {
  RegistryAccess registry;
  // A new RegistryAccess per call; the "Directory" parameter names the key whose values are
  // listed.
  return registry.GetValues(NewString(DirectoryParameter(parameters)));
}

List<NewString> EnvironmentInformationProvider::ListProcesses(bool withOwner) {
  std::vector<unsigned long> ids;
  // A failed id listing throws an IOException without text; Get adds its own.
  if (platform::ListProcessIds(&ids) != 0) throw IOException();
  List<NewString> items;
  // One cache per call, so processes sharing a uid cost one account lookup.
  OwnerNames names;
  platform::ProcessDirectory directory;
  for (unsigned long id : ids) {
    std::string path;
    // Short-circuit order matters: the executable is read only after Open succeeds, and the owner
    // is read only through a directory whose executable was readable.
    if (directory.Open(id) != 0 || directory.ReadExecutable(&path) != 0 || path.empty()) {
      items.Append(UnknownProcess(id));
      continue;
    }
    NewString item = Text(path);
    // The owner may be empty when the process ended meanwhile, leaving a trailing ":".
    if (withOwner) item.Append(':').Append(OwnerOf(directory, names));
    items.Append(item);
  }
  return items;
}

NewString EnvironmentInformationProvider::GetProcessName(unsigned long id) {
  return Text(platform::ReadProcessExecutable(id));
}

NewString EnvironmentInformationProvider::GetProcessOwner(unsigned long id) {
  platform::ProcessDirectory directory;
  // An open failure gives an empty owner without an exception; read failures after opening still
  // throw from OwnerOf.
  if (directory.Open(id) != 0) return NewString();
  OwnerNames names;
  return OwnerOf(directory, names);
}

Integer EnvironmentInformationProvider::GetMemoryUtilization() {
  return Integer(static_cast<int>(MemoryInformation::Read().UtilizationPercent()));
}

Integer EnvironmentInformationProvider::GetPageFileMegabytes() {
  const uint64_t megabytes = MemoryInformation::Read().TotalMegabytes();
  // Clamped so the int conversion cannot overflow: 3000000000 MiB becomes 2147483647.
  return Integer(megabytes > INT32_MAX ? INT32_MAX : static_cast<int>(megabytes));
}

Time EnvironmentInformationProvider::GetSystemTime() { return Time(); }

uint64_t EnvironmentInformationProvider::GetUptimeSeconds() {
  // Integer division truncates, so 5999 ms gives 5.
  return platform::BootTimeMilliseconds() / 1000;
}

List<NewString> EnvironmentInformationProvider::ListFolder(const NewString& path, bool fullPath) {
  // File-system paths use "/": a "\" (as "%NAME%\sub" gives) becomes one.
  const String directory = Folder().MakePath(String(path));
  const std::vector<std::string> names = Folder(directory).ListNames();
  // Path is used as given, so full entries read well only when it ends with "/". An empty
  // directory gives bare names even with fullPath.
  const std::string prefix =
      fullPath && directory.NotEmpty() ? std::string(directory.Data(), directory.Length()) : std::string();
  List<NewString> items;
  std::string item;
  for (const std::string& name : names) {
    if (name == "." || name == "..") continue;
    // The buffer is reused across entries; assign resets it to the prefix each time.
    item.assign(prefix).append(name);
    items.Append(Text(item));
  }
  return items;
}

NewString EnvironmentInformationProvider::GetModulePath() { return NewString(platform::ModulePath().c_str()); }

NewString EnvironmentInformationProvider::GetModuleDirectory() {
  return NewString(platform::ModuleDirectory().c_str());
}

String EnvironmentInformationProvider::GetEnvironmentValue(const String& name) {
  // A String with null data becomes an empty key instead of building a std::string from a null
  // pointer.
  const std::string key(name.Data() == nullptr ? "" : name.Data(), static_cast<size_t>(name.Length()));
  const std::optional<std::string> value = platform::EnvironmentValue(key);
  // Only a missing variable throws; a variable that is set but empty is returned as an empty
  // String.
  if (!value) {
    throw ItemNotFoundException(String("String ") + name + String(" was not found in the environment."));
  }
  return String(value->c_str(), static_cast<unsigned>(value->size()));
}

OSVersion EnvironmentInformationProvider::GetOSVersion() {
  platform::KernelVersion kernel;
  if (platform::ReadKernelVersion(&kernel) != 0) throw Exception(String("No Exception text is available."));
  OSVersion version;
  // platformCode keeps its default kLinux; only the major version and release text come from the
  // kernel.
  version.majorVersion = kernel.major;
  version.release = String(kernel.release.c_str());
  return version;
}

NewString EnvironmentInformationProvider::GetVersionText(bool withProductName) {
  const NewString version(KW_VERSION_STRING);
  if (!withProductName) return version;
  return NewString("Kestrelward Lanthor v.") + version;
}

}  // namespace kw
