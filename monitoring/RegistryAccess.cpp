#include "monitoring/RegistryAccess.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "foundation/Buffer.h"
#include "foundation/Exception.h"
#include "foundation/Integer.h"
#include "foundation/TextBuilder.h"
#include "platform/FileSystem.h"
#include "platform/ModuleDirectory.h"
#include "platform/ProcessFiles.h"
#include "serialization/Attribute.h"
#include "serialization/ParserFactory.h"

namespace kw {
namespace {

const char kConfigName[] = "KestrelwardRegistryConfig.kwl";
const char* const kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                  "HKEY_USERS", "HKEY_DYN_DATA"};

std::string StdText(const String& text) {
  return std::string(text.Data() == nullptr ? "" : text.Data(), static_cast<size_t>(text.Length()));
}

NewString Text(const std::string& text) { return NewString(text.data(), static_cast<unsigned>(text.size())); }

// The registry configuration's root directories; empty when there is no file.
AttributeList ReadConfiguration() {
  const String path = platform::ModuleDirectory() + String(kConfigName);
  std::string text;
  const int error = platform::ReadWholeFile(StdText(path), &text);
  if (error == ENOENT) return AttributeList();
  try {
    if (error != 0) platform::ThrowFileFailure("RegistryAccess::Open()", path, error);
    const SerializationParser* parser = ParserFactory::Instance().GetParser(String("SERIALIZE"));
    return parser->ReadAttributeList(String(text.data(), static_cast<unsigned>(text.size())));
  } catch (const Exception& cause) {
    IOException failure(String("Could not read the registry configuration '") + path + String("'."));
    failure += cause;
    throw failure;
  }
}

// The location's components, empty ones left out; the subkey path joined
// with "/".
struct SplitLocation {
  String root;
  std::string subkeyPath;
};

bool Split(const NewString& location, SplitLocation* split) {
  const std::string text(location.Data() == nullptr ? "" : location.Data(), static_cast<size_t>(location.Length()));
  const size_t separator = text.find('\\');
  if (separator == std::string::npos) return false;
  split->root = String(text.data(), static_cast<unsigned>(separator));
  size_t start = separator + 1;
  while (start <= text.size()) {
    size_t end = text.find('\\', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      split->subkeyPath += '/';
      split->subkeyPath.append(text, start, end - start);
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

RegistryAccess::RegistryAccess(const RegistryAccess& other) : Object(other) {}

RegistryAccess& RegistryAccess::operator=(const RegistryAccess& other) {
  if (this != &other) Close();
  return *this;
}

RegistryAccess::~RegistryAccess() { Close(); }

void RegistryAccess::Open(const NewString& location) {
  if (open_) Close();
  SplitLocation split;
  if (!Split(location, &split)) {
    throw NotInitializedException(String("Location not initialized while attempting to OpenRegistry."));
  }
  const std::string root = RootKey(split.root);
  const std::string path = root == "/" && !split.subkeyPath.empty() ? split.subkeyPath : root + split.subkeyPath;
  const int error = key_.Open(path);
  if (error != 0) {
    IOException failure(String("Unable to open registry path '") + String(location) + String("'."));
    try {
      CheckSystemError(error);
    } catch (const Exception& cause) {
      failure += cause;
    }
    throw failure;
  }
  open_ = true;
  root_ = root;
  location_ = location;
}

void RegistryAccess::Close() {
  key_.Close();
  open_ = false;
}

void RegistryAccess::GetKeyInfo(const NewString& location, platform::RegistryKeyEntries* entries) {
  Open(location);
  CheckSystemError(key_.List(entries));
}

List<NewString> RegistryAccess::ListSubkeys(const NewString& location) {
  try {
    platform::RegistryKeyEntries entries;
    GetKeyInfo(location, &entries);
    std::sort(entries.subkeys.begin(), entries.subkeys.end());
    List<NewString> names;
    for (const std::string& name : entries.subkeys) names.Append(Text(name));
    // The listing has ended: the original platform says so with this code.
    try {
      CheckError(kNoMoreItems);
    } catch (const IndexOutOfBoundsException&) {
    }
    return names;
  } catch (const Exception& cause) {
    Exception failure(String("Error encountered while attempting to list subkeys in location '") + String(location));
    failure += cause;
    throw failure;
  }
}

List<NewString> RegistryAccess::ListValueNames(const NewString& location) {
  try {
    platform::RegistryKeyEntries entries;
    GetKeyInfo(location, &entries);
    std::sort(entries.values.begin(), entries.values.end());
    List<NewString> names;
    for (const std::string& name : entries.values) names.Append(Text(name));
    return names;
  } catch (const Exception& cause) {
    Exception failure(String("Error encountered while attempting to list subkeys in location '") + String(location));
    failure += cause;
    throw failure;
  }
}

AttributeList RegistryAccess::ReadValues(const NewString& location) {
  const List<NewString> names = ListValueNames(location);
  AttributeList values;
  for (const NewString& name : names) {
    std::string data;
    const int error = key_.ReadValue(std::string(name.Data(), static_cast<size_t>(name.Length())), &data);
    if (error == ENOENT) continue;  // gone, or no longer a value, since the listing
    CheckSystemError(error);
    // As the buffer-to-text conversion does: the text ends at a zero byte.
    const Buffer bytes(data.data(), static_cast<unsigned>(data.size()));
    values.Add(String(name), bytes.ToString(), false);
  }
  return values;
}

List<NewString> RegistryAccess::GetValues(const NewString& location) {
  List<NewString> items = ListSubkeys(location);
  const AttributeList values = ReadValues(location);
  const SerializationParser* plain = ParserFactory::Instance().GetParser();
  // One item per value, whatever its data holds (a ";" path list stays one).
  for (int i = 0; i < values.Count(); ++i) items.Append(NewString(plain->WriteAttribute(values.Get(i))));
  return items;
}

std::string RegistryAccess::RootKey(const String& name) const {
  const std::string root = StdText(name);
  if (std::find(std::begin(kRootNames), std::end(kRootNames), root) == std::end(kRootNames)) {
    throw NotImplementedException(String("The root key specified '") + name + String("' is not supported."));
  }
  const AttributeList configuration = ReadConfiguration();
  const int position = configuration.IndexOf(name);
  std::string directory =
      position >= 0 ? StdText(configuration.Get(position).GetValue()) : platform::DefaultRegistryRoot(root);
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  return directory;
}

void RegistryAccess::CheckError(long code) {
  switch (code) {
    case kSuccess: return;
    case kMoreData: throw MemoryException(String("Buffer too small"));
    case kAccessDenied: throw IOException(String("Access denied"));
    case kFileNotFound: throw ItemNotFoundException(String("Item Not Found"));
    case kNoMoreItems: throw IndexOutOfBoundsException(String("No more items"));
    default:
      throw IOException(String("Unspecified windows error. Windows returns: '") +
                        Integer(static_cast<int>(code)).ToString() + String("'"));
  }
}

void RegistryAccess::CheckSystemError(int error) {
  switch (error) {
    case 0: return;
    case ENOENT:
    case ENOTDIR: CheckError(kFileNotFound); return;
    case EACCES:
    case EPERM: CheckError(kAccessDenied); return;
    default:
      // Kept apart from the codes above: EIO is 5 too, but no access failure.
      throw IOException(String("Unspecified windows error. Windows returns: '") + Integer(error).ToString() +
                        String("'"));
  }
}

}  // namespace kw
