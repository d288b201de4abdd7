// The last conversion code: conversion and calculation routines leave their
// error or warning here, and the value-level entries read it afterwards to
// tell a warning from an error. One word per engine thread.
#pragma once

#include "engine/base/error_codes.h"

namespace brenvox {

// Written by every calculation: initial-exec and constinit keep each access
// one plain load or store, with no call.
[[gnu::tls_model("initial-exec")]] extern thread_local constinit ErrorCode tls_last_conversion_code;

inline ErrorCode last_conversion_code() { return tls_last_conversion_code; }
inline void set_last_conversion_code(ErrorCode code) { tls_last_conversion_code = code; }
inline void clear_last_conversion_code() { set_last_conversion_code(0); }

// Stores code and returns it, for `return conversion_fail(...)`.
inline ErrorCode set_conversion_code(ErrorCode code) {
  set_last_conversion_code(code);
  return code;
}

}  // namespace brenvox
