#pragma once

// Takes a suspicious file out of use by renaming it with the extension
// ".kwq", and releases it by renaming it back. The contents are untouched.
//
//   Quarantine quarantine;
//   quarantine.QuarantineFile("/srv/a.txt");     // "/srv/a.txt" -> "/srv/a.txt.kwq"
//   quarantine.UnquarantineFile("/srv/a.txt");   // and back
//
// Names are used as given (an empty folder path), normalised as
// Folder::MakePath does: "\" becomes "/" and "//" a single "/". A rename
// never replaces an existing file: an earlier quarantined copy, or a newer
// file under the released name, stays as it is and the rename fails.

#include "foundation/NewString.h"
#include "host/Folder.h"

namespace kw {

class Quarantine : public Folder {
 public:
  Quarantine() : Folder(String()) {}
  Quarantine* Clone() const override { return new Quarantine(*this); }

  // The quarantine extension ".kwq".
  static const NewString& Extension();

  // True when name ends with ".kwq" (exact case).
  bool IsQuarantined(const String& name) const;
  // Renames name to name + ".kwq"; a quarantined name is left alone.
  // Failure (no such file, no right, the new name exists): FileException
  // naming both paths and the system's reason.
  void QuarantineFile(const String& name) const;
  // Renames name + ".kwq" back to name; a quarantined name is left alone.
  // Failure as QuarantineFile.
  void UnquarantineFile(const String& name) const;

 private:
  void RenameWithoutReplacing(const String& oldName, const String& newName) const;
};

}  // namespace kw
