/*
 * Takes files out of use and back by renaming them. QuarantineFile adds the extension and
 * UnquarantineFile strips it, and both go through RenameWithoutReplacing, which resolves both
 * names with MakePath and reports a nonzero platform error as a file failure naming both paths.
 */
#include "host/Quarantine.h"

#include "foundation/TextBuilder.h"
#include "platform/FileSystem.h"

namespace kw {

const NewString& Quarantine::Extension() {
  static const NewString extension(".kwq");
  return extension;
}

bool Quarantine::IsQuarantined(const String& name) const {
  const NewString& extension = Extension();
  const int length = name.Length();
  if (length < extension.Length()) return false;
  const char* end = name.Data() + (length - extension.Length());
  for (int i = 0; i < extension.Length(); ++i) {
    // The tail is compared byte by byte, so the test is case-sensitive: "a.KWQ" does not count as
    // quarantined.
    if (end[i] != extension[static_cast<unsigned>(i)]) return false;
  }
  return true;
}

void Quarantine::QuarantineFile(const String& name) const {
  if (IsQuarantined(name)) return;
  RenameWithoutReplacing(name, name + String(Extension()));
}

void Quarantine::UnquarantineFile(const String& name) const {
  // A name already ending in the extension would make this look for a doubled suffix such as
  // "a.kwq.kwq", so such a name is left alone.
  if (IsQuarantined(name)) return;
  RenameWithoutReplacing(name + String(Extension()), name);
}

void Quarantine::RenameWithoutReplacing(const String& oldName, const String& newName) const {
  const String from = MakePath(oldName);
  const String to = MakePath(newName);
  const int error = platform::RenamePathWithoutReplacing(from, to);
  if (error != 0) {
    TextBuilder paths;
    paths.Add(from).Add("' to '").Add(to);
    platform::ThrowFileFailure("Quarantine::RenameFile()", paths.ToString(), error);
  }
}

}  // namespace kw
