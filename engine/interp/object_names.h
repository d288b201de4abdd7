// Object names as a running statement reads them: identifiers and their
// checks, qualified names of the form database!owner.name, and name
// operands that may be written in the statement, computed into a
// placeholder, or held by a variable that stands for the name it holds.
// Names are at most 31 characters, kept in 32-byte zero-terminated fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"

namespace brenvox {

// A failed name rule: its code and, when has_text, the text of its message.
struct NameFault {
  ErrorCode code = 0;
  bool has_text = false;
  char text[kNameBuffer] = {};
};

// The parts of a qualified name; a null out means the caller takes no such
// part (a text that has one fails).
struct NameParts {
  char* database = nullptr;
  char* part1 = nullptr;
  char* part2 = nullptr;
  char* name = nullptr;
};

// The rules themselves, which raise nothing. Each answers true, or false
// with the fault filled.
//
// One identifier at text (length characters): the position after it.
bool scan_identifier_text(const char* text, std::size_t* remaining, const char* symbol, ErrorCode code,
                          const char** after, NameFault* fault);
// The whole text is one identifier; trailing characters fail with code
// (code 0: the answer is false with no fault).
bool check_object_name_text(const char* text, ErrorCode code, NameFault* fault);
// Leading blanks skipped; the rest (up to length or a zero byte) copied.
bool copy_object_name_text(char* out, const char* text, std::size_t length, const char* symbol, NameFault* fault);
// [database !] [[part1 .] part2 .] name with blanks around each part; a
// negative length reads to the zero byte.
bool parse_qualified_name_text(const NameParts& out, const char* text, std::ptrdiff_t length, const char* symbol,
                               NameFault* fault);

// The same rules as a running statement uses them: a fault is raised and
// the answer is 0; 1 on success.
int check_object_name(const char* text, ErrorCode code);
int copy_object_name(char* out, const char* text, std::size_t length, const char* symbol);
int parse_qualified_name(const NameParts& out, const char* text, std::ptrdiff_t length, const char* symbol);

// Name operands at the token pointer; each skips its token, a placeholder
// taking the next argument value.
//
// A name that is the name of a variable of the expected storage code (CHAR
// counts as VARCHAR) stands for the qualified name its value holds; any
// other name stands for itself. expected_storage comes back as the
// variable's storage code, 0 when the name is no variable.
int substitute_name_variable(const char* name, const NameParts& out, unsigned* expected_storage);
// A single name: a name token (an OBJNAME variable substituted) or a
// placeholder's text.
int eval_name_operand(char* name);
// A name token (substituting OBJNAME, or CHAR and VARCHAR variables) or a
// placeholder's text, whole and not qualified.
int fetch_name_operand_objname(char* name);
int fetch_name_operand_varchar(char* name);
// A user or group operand: a string, taken as a name.
int fetch_user_name_operand(char* user);

}  // namespace brenvox
