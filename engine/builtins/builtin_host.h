// What the built-in functions need of the session and the interpreter: the
// current session's open files, symbol lookup, the
// request to end the time slice and the running program's error. The run
// time installs its routines when it starts; tests install their own. A
// routine left unset behaves as said beside it.
#pragma once

#include <string>

#include "engine/localfiles/file_slots.h"
#include "engine/values/value.h"

namespace brenvox {

struct BuiltinHost {
  // The current session's file slots. Unset: one process-wide set.
  LocalFileSlots* (*file_slots)() = nullptr;
  // Whether a symbol of that name is visible (current frame, then global).
  // Unset: none is.
  bool (*symbol_exists)(const char* name) = nullptr;
  // Ends the current time slice after this statement. Unset: nothing.
  void (*request_stop)() = nullptr;
  // The full text of the running program's error when its code is code.
  // Unset: there is none.
  bool (*running_error_text)(int code, std::string* text) = nullptr;
};

void set_builtin_host(const BuiltinHost& host);
const BuiltinHost& builtin_host();

LocalFileSlots& host_file_slots();

}  // namespace brenvox
