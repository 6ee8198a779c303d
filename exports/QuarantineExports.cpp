/*
 * Exposes two Quarantine operations as C functions. Run calls the chosen member function on a
 * fresh Quarantine and turns any outcome into text. Export copies that text into the caller's
 * buffer. If even building the text fails, Export falls back to a fixed message and swallows every
 * exception.
 */
#include "exports/QuarantineExports.h"

#include <cstring>

#include "foundation/Exception.h"
#include "host/Quarantine.h"

namespace {

using Operation = void (kw::Quarantine::*)(const kw::String&) const;

void CopyResult(const kw::String& text, char* result, int size) {
  if (result == nullptr || size <= 0) return;
  const size_t length = static_cast<size_t>(text.Length());
  // A 10-character text needs size 11 or more; with size 10 the buffer is left untouched.
  if (length + 1 > static_cast<size_t>(size)) return;  // no room for the zero byte
  if (length > 0) std::memcpy(result, text.Data(), length);
  result[length] = '\0';
}

kw::String Run(Operation operation, const char* exportName, const char* name,
               const char* unspecified) {
  try {
    if (name == nullptr) {
      // A null name goes through the same stack-trace path as other failures, e.g.
      // "QuarantineExport() was given no file name."
      throw kw::NullPointerException(kw::String(exportName) + kw::String("() was given no file name."));
    }
    (kw::Quarantine().*operation)(kw::String(name));
    return kw::String("Operation Completed Sucessfully");
  } catch (const kw::Exception& failure) {
    // The exception chain is rendered as one text with "," between entries.
    return failure.StackTrace(kw::String(","));
  } catch (...) {
    return kw::String(unspecified);
  }
}

// Builds the outcome text and copies it; nothing escapes, not even a failure
// to build the text.
void Export(Operation operation, const char* exportName, const char* name, char* result,
            int size, const char* unspecified) {
  try {
    CopyResult(Run(operation, exportName, name, unspecified), result, size);
  } catch (...) {
    // Even the fallback copy is guarded, because constructing the String may itself throw.
    try {
      CopyResult(kw::String(unspecified), result, size);
    } catch (...) {
    }
  }
}

}  // namespace

extern "C" void QuarantineExport(const char* name, char* result, int size) {
  Export(&kw::Quarantine::QuarantineFile, "QuarantineExport", name, result, size,
         "Unspecified error while trying to Quarantine.");
}

extern "C" void UnquarantineExport(const char* name, char* result, int size) {
  Export(&kw::Quarantine::UnquarantineFile, "UnquarantineExport", name, result, size,
         "Unspecified error while trying to Unquarantine.");
}
