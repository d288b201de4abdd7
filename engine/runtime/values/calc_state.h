// The last conversion code: conversion and calculation routines leave their
// error or warning here, and the value-level entries read it afterwards to
// tell a warning from an error. One word per engine thread.
#pragma once

#include "engine/runtime/values/value_errors.h"

namespace brenvox {

ErrorCode last_conversion_code();
void set_last_conversion_code(ErrorCode code);
inline void clear_last_conversion_code() { set_last_conversion_code(0); }

// Stores code and returns it, for `return conversion_fail(...)`.
inline ErrorCode set_conversion_code(ErrorCode code) {
  set_last_conversion_code(code);
  return code;
}

}  // namespace brenvox
