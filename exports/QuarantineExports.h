#pragma once

// Plain exported quarantine operations, for programs outside the library
// (an administration tool, an installer). C linkage, never throw.
//
//   char result[256];
//   QuarantineExport("/srv/upload/a.exe", result, sizeof result);
//   // "Operation Completed Sucessfully", or the failure's stack trace
//
// The outcome text and its zero byte are copied into result when they fit in
// size bytes; otherwise result is left unchanged. Nothing is written beyond
// size bytes; a null result or a size of 0 or less writes nothing.

// Kept visible in the dynamic symbol table whatever the default visibility.
#ifndef KW_EXPORT
#define KW_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// Renames name to name + ".kwq" (Quarantine::QuarantineFile).
KW_EXPORT void QuarantineExport(const char* name, char* result, int size);
// Renames name + ".kwq" back to name (Quarantine::UnquarantineFile).
KW_EXPORT void UnquarantineExport(const char* name, char* result, int size);

}
