/*
 * Moves one shared pointer, engine().interp.token, through a statement's code stream and turns its
 * placeholders into values. Tokens and values travel apart: the stream holds a bare placeholder,
 * and the session's operand_counter says which argument belongs to it, so placeholders have to be
 * fetched in stream order and once each. The readers for integers, strings, sizes and types rest
 * on fetch_operand_value. Errors found here are raised on the spot and passed upward as 0 or null,
 * which tells the caller to stop.
 */
#include "engine/interp/operands.h"

#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/compiler/codestream.h"
#include "engine/interp/arguments.h"
#include "engine/interp/interp.h"
#include "engine/interp/node_operands.h"
#include "engine/interp/raise.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"
#include "engine/values/litcalc.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {

namespace {
// A marker takes three bytes, the kind and a two-byte line number, which memcpy reads because it
// may lie at an odd address. Of several markers in a row the last one sets the line.
void pass_lines() {
  const std::uint8_t*& t = engine().interp.token;
  while (t[0] == tok::kLine) {
    std::uint16_t line;
    std::memcpy(&line, t + 1, 2);
    engine().interp.line = line;
    t += 3;
  }
}
}  // namespace

void token_start(const std::uint8_t* stream) {
  engine().interp.token = stream;
  if (stream) pass_lines();
}

// On a line marker, the markers alone are passed and the token behind them becomes current. The
// end token is not stepped over, so skipping there leaves the pointer in place.
void skip_token() {
  const std::uint8_t*& t = engine().interp.token;
  if (t[0] == tok::kLine) {
    pass_lines();
    return;
  }
  if (t[0] != tok::kEnd) t += codestream_token_size(t);
  pass_lines();
}

// The result points into the code stream itself, so it is good for as long as the stream is.
const char* skip_token_payload() {
  pass_lines();
  const char* payload = reinterpret_cast<const char*>(engine().interp.token + 1);
  skip_token();
  return payload;
}

// Walks a local copy of the pointer, so markers on the way leave the current line as it is.
bool token_is(std::uint8_t kind, std::uint8_t sub_kind) {
  const std::uint8_t* t = engine().interp.token;
  while (t[0] == tok::kLine) t += 3;
  if (t[0] != tok::kEnd) t += codestream_token_size(t);
  while (t[0] == tok::kLine) t += 3;
  return t[0] == kind && (kind != tok::kSecondary || t[1] == sub_kind);
}

bool assignment_head(const std::uint8_t* t, const char** name, std::uint8_t* token) {
  if (!t) return false;
  while (t[0] == tok::kLine) t += 3;
  if (t[0] != tok::kName) return false;
  const char* payload = reinterpret_cast<const char*>(t + 1);
  t += codestream_token_size(t);
  const std::uint8_t kind = t[0];
  // A line marker right after the name fails here too, being none of the three kinds.
  if (kind != tok::kAssign && kind != tok::kIncrement && kind != tok::kDecrement) return false;
  // The value's placeholder follows "="; a line marker before or after it
  // changes the line that an error of the assignment reports.
  if (kind == tok::kAssign) {
    t += codestream_token_size(t);
    // Tested before the next step, which would otherwise take a marker for the placeholder or run
    // past the end of the stream.
    if (t[0] == tok::kLine || t[0] == tok::kEnd) return false;
    t += codestream_token_size(t);
    if (t[0] == tok::kLine) return false;
  }
  *name = payload;
  *token = kind;
  return true;
}

std::uint8_t current_token_kind() {
  pass_lines();
  return engine().interp.token[0];
}

std::uint8_t current_token_sub() {
  pass_lines();
  return engine().interp.token[0] == tok::kSecondary ? engine().interp.token[1] : 0;
}

ValueRecord* fetch_operand_value(int keep) {
  skip_token();
  SessionRecord* s = current_session();
  // The counter moves on even when no value comes back, so the next placeholder still meets its
  // own argument.
  return get_argument(s->operand_counter++, keep);
}

// A null pointer and a NULL value both succeed with 0; a caller that must tell NULL from 0 tests
// first, as int_variable_value does.
int value_to_int_release(ValueRecord* v, std::int32_t* out) {
  if (!v || v->is_null()) {
    *out = 0;
    value_release(v);
    return 1;
  }
  const unsigned sc = v->storage();
  if (sc == SC_SIGNED || sc == SC_UNSIGNED) {
    const std::uint32_t n = v->length();
    *out = (n == 1 || n == 2 || n == 4) ? static_cast<std::int32_t>(value_get_integer(v)) : 0;
    value_release(v);
    return 1;
  }
  // A shared value goes in as a copy, so the conversion does not work on a value that others hold.
  ValueRecord* c = value_convert(type_word_of(SC_SIGNED, 4), v->shared() ? value_copy(v) : v);
  if (!c) return 0;
  *out = c->is_null() ? 0 : static_cast<std::int32_t>(value_get_integer(c));
  value_release(c);
  return 1;
}

int int_variable_value(const char* name, std::int32_t* out) {
  *out = 0;
  SymbolRecord* sym = symbol_find(false, name);
  if (!sym) {
    raise_error_text(err::kNoSuchSymbol, name);
    return 0;
  }
  if (sym->kind & (kSymCursor | kSymRoutineKinds)) {
    raise_error_text(err::kSymbolNotReadable, name);
    return 0;
  }
  ValueRecord* v = symbol_value(sym);  // raises for a variable without value
  if (!v) return 0;
  if (v->is_null()) {
    value_release(v);
    raise_error(err::kValueIsNull);
    return 0;
  }
  return value_to_int_release(v, out);
}

int fetch_int_operand(std::int32_t* out) {
  ValueRecord* v = fetch_operand_value(1);
  if (!v) {
    *out = 0;
    return 0;
  }
  return value_to_int_release(v, out);
}

ValueRecord* fetch_string_operand(bool allow_empty) {
  ValueRecord* v = fetch_operand_value(1);
  if (!v) return nullptr;
  ValueRecord* text = v;
  if (v->storage() != SC_VARCHAR) {
    text = value_convert(type_word_of(SC_VARCHAR, 0), value_copy(v));
    if (!text) return nullptr;
  }
  // A VARCHAR starts with a two-byte length, so its text begins at data()[2]. A text whose first
  // byte is zero counts as empty whatever its length says, and NULL is refused even when empty
  // text is allowed.
  if (text->is_null() || (!allow_empty && (counted_length(text->data()) == 0 || text->data()[2] == 0))) {
    value_release(text);
    raise_error(err::kIllegalNullOrEmpty);
    return nullptr;
  }
  return text;
}

// 0 can stand for failure because valid sizes start at 1. A NULL operand reads as 0 and is
// therefore refused as too small.
std::int32_t fetch_size_operand() {
  std::int32_t n = 0;
  if (!fetch_int_operand(&n)) return 0;
  if (n < 1) {
    raise_error(err::kTypeNegativeSize);
    return 0;
  }
  if (n >= 1048576) {
    raise_error(err::kTypeSizeTooLarge);
    return 0;
  }
  return n;
}

namespace {
// "[" size "]" when it follows; -1 without brackets, 0 after an error.
std::int32_t bracket_size() {
  if (current_token_kind() != tok::kLBracket) return -1;
  skip_token();
  const std::int32_t n = fetch_size_operand();
  if (current_token_kind() == tok::kRBracket) skip_token();
  return n;
}

// The length in the type word includes the two-byte counter: size 10 gives 12 with per_char 1 and
// 22 with per_char 2. The limit of 32767 applies to characters, not bytes.
TypeWord counted(unsigned sc, unsigned per_char) {
  const std::int32_t n = bracket_size();
  if (n < 0) return type_word_of(sc, 0);
  if (n == 0) return 0;
  if (n >= 32768) {
    raise_error(err::kTypeSizeTooLarge);
    return 0;
  }
  return type_word_of(sc, per_char * n + 2);
}

// Either part may be left out, and -1 marks it as not given. [10,2] gives length (10 + 1) / 2 = 5
// and scale 2; a scale must stay below a given precision, so [10,10] is refused.
TypeWord decimal_size(unsigned sc, bool incomplete) {
  std::int32_t p = -1, scale = -1;
  if (current_token_kind() == tok::kLBracket) {
    skip_token();
    if (current_token_kind() == tok::kValuePlaceholder) {
      if (!fetch_int_operand(&p)) return 0;
      if (p < 1) return raise_error(err::kTypeNegativeSize), 0;
      if ((p + 1) / 2 >= 1048576) return raise_error(err::kTypeSizeTooLarge), 0;
    }
    if (current_token_kind() == tok::kComma) {
      skip_token();
      if (current_token_kind() == tok::kValuePlaceholder) {
        if (!fetch_int_operand(&scale)) return 0;
        if (scale < 0) return raise_error(err::kTypeNegativeScale), 0;
        if (scale >= 61 || (p >= 0 && scale >= p)) return raise_error(err::kTypeScaleTooLarge), 0;
      }
    }
    if (current_token_kind() == tok::kRBracket) skip_token();
  }
  std::uint32_t length = p >= 0 ? static_cast<std::uint32_t>((p + 1) / 2) : 0;
  unsigned sc_scale = scale >= 0 ? static_cast<unsigned>(scale) : 0;
  if (p < 0 && scale < 0) {
    // Tested before the SC_MONEY default, so a caller that accepts incomplete types also learns
    // that a money type came without sizes.
    if (incomplete) return type_word_of(sc, 0, kScaleUndeclared);
    if (sc == SC_MONEY) return type_word_of(sc, 5, 2);
  }
  return type_word_of(sc, length, sc_scale);
}
}  // namespace

TypeWord parse_type_keyword(bool allow_incomplete) {
  const std::uint8_t kind = current_token_kind();
  // The keyword goes first, because the size helpers expect the pointer on the bracket that may
  // follow it.
  skip_token();
  switch (kind) {
    case 81: return type_word_of(SC_BOOLEAN, 1);
    case 82: return type_word_of(SC_SIGNED, 2);
    case 83: return type_word_of(SC_SIGNED, 4);
    case 84: return type_word_of(SC_FLOAT, 4);
    case 85: {
      const std::int32_t n = bracket_size();
      if (n < 0) return type_word_of(SC_FLOAT, 8);
      if (n != 4 && n != 8 && n != 10 && n != 12) return raise_error(err::kTypeIllegalSize), 0;
      return type_word_of(SC_FLOAT, static_cast<std::uint32_t>(n));
    }
    case 86: return type_word_of(SC_DATE, 4);
    case 87: return type_word_of(SC_TIME, 4);
    case 88: return type_word_of(SC_TIMESTAMP, 8);
    // These two store the size as it stands, without counter bytes, and so take sizes up to the
    // limit of fetch_size_operand.
    case 89: case 105: {
      const unsigned sc = kind == 89 ? SC_CHAR : SC_BINARY;
      const std::int32_t n = bracket_size();
      if (n == 0) return 0;
      return type_word_of(sc, n < 0 ? 0 : static_cast<std::uint32_t>(n));
    }
    case 90: return decimal_size(SC_DECIMAL, allow_incomplete);
    case 91: return decimal_size(SC_MONEY, allow_incomplete);
    case 92: return counted(SC_VARCHAR, 1);
    case 93: return counted(SC_VARBINARY, 1);
    case 94: return type_word_of(SC_LONGCHAR, 64);
    case 95: return type_word_of(SC_LONGBIN, 64);
    case 96: return type_word_of(SC_CURSOR, 4);
    case 97: return type_word_of(SC_OBJNAME, 0);
    case 98: return type_word_of(SC_GENERIC, 0);
    case 100: return type_word_of(SC_UNSIGNED, 1);
    case 103: return type_word_of(SC_FLOAT, 10);
    case 104: return type_word_of(SC_FLOAT, 12);
    case 107: return counted(SC_UNICODE, 2);
    default:
      raise_error(err::kNotImplemented);
      return 0;
  }
}

}  // namespace brenvox
