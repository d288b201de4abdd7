// Raising the errors of local files and built-in functions. An ErrorWord
// carries the engine code in its low half and, for failures of the file
// layer, the system error number in its high half.
#pragma once

#include "engine/base/error_codes.h"
#include "engine/base/files.h"
#include "engine/envstore/store_errors.h"

namespace brenvox {

// The run time installs the routine that raises a running program's error
// (with its line and error control); without one, the code alone goes to
// value_raise.
using PackedRaiseFn = void (*)(ErrorWord word, const char* text);
void set_packed_raise(PackedRaiseFn fn);

// Raises word with an optional argument text for the message's "%s".
void raise_packed(ErrorWord word, const char* text = nullptr);
// Raises an engine code alone (nothing in the high half).
inline void raise_code(int code, const char* text = nullptr) {
  raise_packed(make_error_word(code, 0), text);
}
// The last word raised on this thread (tests, and callers that report it).
ErrorWord last_packed_raise();
void clear_packed_raise();

// A system error of the file layer as the engine reports it: 0 none;
// 2 file not found; 25 write past the end; 183 already exists; any other
// a system I/O error. The number goes into the high half.
ErrorWord os_error_to_code(SysError error);

}  // namespace brenvox
