#pragma once

// A plain exported training run for callers outside the library: trains
// from the training file at trainingFile (named "FILE:///" + trainingFile,
// resolved through the module directory as every trainer file is) with the
// trace going to the log logName, and writes a short result text into the
// caller's buffer. C linkage; never throws.

#include <cstdint>

// Kept visible in the dynamic symbol table whatever the default visibility.
#ifndef KW_EXPORT
#define KW_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// The result text is "Please use Population file" after a run that
// returns, the failure's text (its chain joined with ",") after one that
// fails, "Unspecified error while trying to train." otherwise; a null
// trainingFile or logName gives a text naming it. The text and a zero byte
// are copied into buffer; a text longer than length leaves the buffer as it
// was, a text of exactly length bytes is copied without the zero byte. A
// null buffer or a length of 0 or less receives nothing.
KW_EXPORT void TrainExport(const char* trainingFile, const char* logName, char* buffer, int32_t length);

}
