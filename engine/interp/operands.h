// Operand access: walking the current statement's code stream and taking
// the argument values that its placeholders stand for.
#pragma once

#include <cstdint>

#include "engine/wire/type_word.h"

namespace brenvox {

struct ValueRecord;

// Starts reading a statement's code stream (past its leading line markers).
void token_start(const std::uint8_t* stream);
// Moves past the current token, then past line markers (setting the line).
void skip_token();
// The current token's payload (a name's text); the token is skipped.
const char* skip_token_payload();
// Whether the token after the current one has that kind (and sub-kind for
// secondary keywords); the pointer does not move.
bool token_is(std::uint8_t kind, std::uint8_t sub_kind = 0);
// What an assignment's code stream starts with, read without moving the
// token pointer: the name and the token after it ("name =", "name++",
// "name--"); false when a line marker lies within the statement's head
// (up to the value's placeholder and right after it) or the stream starts
// otherwise, which the assignment then reads as it runs.
bool assignment_head(const std::uint8_t* stream, const char** name, std::uint8_t* token);
// Kind of the current token (line markers passed over first).
std::uint8_t current_token_kind();
// The sub-kind of the current token when it is a secondary keyword, else 0.
std::uint8_t current_token_sub();

// Skip the placeholder and take (keep 0) or borrow (keep 1) the next value.
ValueRecord* fetch_operand_value(int keep);
// Skip, borrow, and read an integer; 1 with out set, or 0.
int fetch_int_operand(std::int32_t* out);
// Skip, borrow; the value as VARCHAR (caller releases), or null.
ValueRecord* fetch_string_operand(bool allow_empty);
// The integer of a value, which is released; 1 or 0.
int value_to_int_release(ValueRecord* v, std::int32_t* out);
// The integer held by the named variable; 1, or 0 after raising (unknown
// name, no variable, no value, NULL).
int int_variable_value(const char* name, std::int32_t* out);
// A size operand of 1..1048575, 0 after an error.
std::int32_t fetch_size_operand();
// The type specification at the token pointer.
TypeWord parse_type_keyword(bool allow_incomplete);

}  // namespace brenvox
