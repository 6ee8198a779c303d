#pragma once

// Plain exported conversions between a time value and local calendar
// fields, for callers outside the library. C linkage, never throw; every
// argument is 32 bits wide. Null out-parameters are skipped.

#include <cstdint>

// Kept visible in the dynamic symbol table whatever the default visibility.
#ifndef KW_EXPORT
#define KW_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// The local calendar fields of t (seconds since 1970, sign-extended to 64
// bits): month 1 to 12, year in full. On a conversion failure the fields are
// left as they were.
KW_EXPORT void FromUTC(int32_t t, int32_t* dayOfMonth, int32_t* month, int32_t* year,
                       int32_t* hour, int32_t* minute, int32_t* second);

// The time of the given local calendar fields (month 1 to 12, full year;
// daylight saving decided by the C library), as mktime gives it: -1 when
// the fields cannot be represented. Stores the low 32 bits in *t and
// returns the full 64-bit value.
KW_EXPORT int64_t ToUTC(int32_t dayOfMonth, int32_t month, int32_t year, int32_t hour,
                        int32_t minute, int32_t second, int32_t* t);

}
