// Script files and program texts for EXECUTE: the checks on the name and
// location values, and the reading of a script file into the text that the
// new program frame compiles.
#pragma once

#include <string>

#include "engine/values/value.h"

namespace brenvox {

constexpr std::size_t kLocationMax = 254;

// The value as a VARCHAR whose text is followed by a zero byte: a CHAR or
// VARCHAR (else -12387), neither NULL nor empty (else -12386). Consumes the
// value; null after a raised error.
ValueRecord* expect_string_value(ValueRecord* value);

// The folder of EXECUTE FILE ... IN folder: checked as above, at most 254
// characters (else -12358), ending in a separator. Consumes the value; 1, or
// 0 after a raised error.
int execute_location(ValueRecord* folder, std::string* out);

// Reads the script file name (in folder when one is given) for execution:
// each line with its one line-end byte, as the new frame's text. A "#" file
// is unscrambled; a missing file is looked for under its scrambled twin
// before -12160 is raised. The file is closed on every path. 1, or 0 after
// a raised error.
int read_script_file(const char* name, const char* folder, std::string* text);

// The text of a name value (VARCHAR from expect_string_value).
inline const char* string_value_text(const ValueRecord* v) {
  return reinterpret_cast<const char*>(v->data() + 2);
}

}  // namespace brenvox
