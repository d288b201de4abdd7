// Reading, checking and splitting object names.
#include "engine/interp/object_names.h"

#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/compiler/codestream.h"
#include "engine/compiler/keywords.h"
#include "engine/compiler/lexunit.h"
#include "engine/interp/operands.h"
#include "engine/interp/raise.h"
#include "engine/session/symbols.h"
#include "engine/values/litcalc.h"
#include "engine/values/value.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {
namespace {

// Turns text into object names: it scans identifiers, splits qualified names at '.' and '!', and
// replaces a name by the value of a variable so called. The functions ending in _text raise
// nothing but answer false and fill a NameFault, which their namesakes without the ending raise,
// answering 0. The operand functions at the end take a placeholder or a name token from the stream
// and send its text through those. Output buffers are the caller's and need room for kNameMax
// characters and a zero byte.
constexpr int kMaxNameParts = 4;
constexpr char kNoQuote = '\0';

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// The two sets differ: '$' may only start a name, while digits and '#' may only continue one.
// "$cursor" is a whole identifier, but "a$b" ends after "a".
bool starts_identifier(char c) { return char_is_letter(c) || c == '$' || c == '_'; }
bool continues_identifier(char c) { return char_is_letter(c) || char_is_digit(c) || c == '#' || c == '_'; }

// The fault's message text: the symbol's name when there is one, else the
// text cut for a message, else none.
bool fail(NameFault* fault, ErrorCode code, const char* symbol, const char* text, std::size_t length) {
  fault->code = code;
  fault->has_text = symbol || text;
  if (symbol)
    str_copy_bounded(sizeof fault->text, fault->text, symbol);
  else if (text)
    token_text_truncate(text, length, kNoQuote, fault->text);
  // The constant answer lets callers record a fault and leave in one statement.
  return false;
}

int raise_fault(const NameFault& fault) {
  // Code 0 is a refusal without an error: the caller gets 0 and nothing is raised.
  if (fault.code == 0) return 0;
  if (fault.has_text)
    raise_error_text(fault.code, fault.text);
  else
    raise_error(fault.code);
  return 0;
}

// Writes length + 1 bytes, so callers check the length against kNameMax first.
void copy_part(char* out, const char* text, std::size_t length) {
  std::memcpy(out, text, length);
  out[length] = '\0';
}

}  // namespace

bool scan_identifier_text(const char* text, std::size_t* remaining, const char* symbol, ErrorCode code,
                          const char** after, NameFault* fault) {
  // For "ab.c" with 4 remaining, the scan stops at i = 2, leaves 2 remaining and points after at
  // ".c". On a fault neither output is changed.
  const std::size_t n = *remaining;
  if (n == 0 || !starts_identifier(text[0])) return fail(fault, code, symbol, text, n);
  std::size_t i = 1;
  while (i < n && continues_identifier(text[i])) ++i;
  // The whole run is scanned before its length is tested, so an overlong name is refused and not
  // cut.
  if (i > kNameMax) return fail(fault, err::kObjectNameTooLong, symbol, text, n);
  *remaining = n - i;
  *after = text + i;
  return true;
}

bool check_object_name_text(const char* text, ErrorCode code, NameFault* fault) {
  std::size_t remaining = std::strlen(text);
  const char* after = nullptr;
  // A name that is too long gets its own error code here, even when the caller's code is 0.
  if (!scan_identifier_text(text, &remaining, nullptr, code, &after, fault)) return false;
  if (remaining == 0) return true;
  if (code == 0) return false;
  return fail(fault, code, nullptr, text, std::strlen(text));
}

bool copy_object_name_text(char* out, const char* text, std::size_t length, const char* symbol, NameFault* fault) {
  std::size_t start = 0;
  while (start < length && text[start] && is_blank(text[start])) ++start;
  // Only leading blanks are skipped, and the text ends at its first zero byte. The characters are
  // not checked, so "  my tab" gives "my tab".
  const std::size_t n = strnlen(text + start, length - start);
  if (n == 0) return fail(fault, err::kObjectNameEmpty, symbol, nullptr, 0);
  if (n > kNameMax) return fail(fault, err::kObjectNameTooLong, symbol, text + start, n);
  copy_part(out, text + start, n);
  return true;
}

bool parse_qualified_name_text(const NameParts& out, const char* text, std::ptrdiff_t length, const char* symbol,
                               NameFault* fault) {
  // Counted texts end at their first zero byte too: CHAR and VARCHAR values
  // keep their trailing blanks as zero bytes.
  const std::size_t total = length < 0 ? std::strlen(text) : strnlen(text, static_cast<std::size_t>(length));
  // With a symbol the text is that variable's value, so the error speaks of an illegal value and
  // not of a missing identifier.
  const ErrorCode scan_code = symbol ? err::kIllegalObjectNameValue : err::kIdentifierExpected;
  const auto refuse = [&](ErrorCode code) { return fail(fault, code, symbol, text, total); };
  struct Part {
    const char* text;
    std::size_t length;
  } parts[kMaxNameParts];
  int count = 0;
  bool database_given = false;
  std::size_t i = 0;
  for (;;) {
    while (i < total && is_blank(text[i])) ++i;
    // Reached for empty or blank text and after a closing separator, as in "a.".
    if (i == total) return refuse(scan_code);  // a missing part
    // Keeps the parts array within its bounds: a fifth part is refused before it is scanned.
    if (count == kMaxNameParts) return refuse(err::kIllegalObjectNameValue);
    std::size_t remaining = total - i;
    const char* after = nullptr;
    // The scan's fault quotes only the text from this part on. Refusing again keeps its code but
    // quotes the whole name.
    if (!scan_identifier_text(text + i, &remaining, symbol, scan_code, &after, fault)) return refuse(fault->code);
    parts[count++] = {text + i, static_cast<std::size_t>(after - (text + i))};
    // In "db!own.tab" the total is 10 and 8 remain after "db", so i becomes 2, the place of the
    // '!'.
    i = total - remaining;
    while (i < total && is_blank(text[i])) ++i;
    if (i == total) break;
    // '!' is a separator only after the first part, which it makes the database; later on just '.'
    // is accepted.
    if (text[i] == '!' && count == 1) {
      database_given = true;
    } else if (text[i] != '.') {
      return refuse(err::kIllegalObjectNameValue);
    }
    ++i;
  }
  // The database, then from the end: name, part2, part1.
  int first = 0;
  if (database_given) {
    if (!out.database) return refuse(err::kIllegalObjectNameValue);
    copy_part(out.database, parts[0].text, parts[0].length);
    first = 1;
  }
  // Parts are handed out from the last one back: "db!own.tab" has 3 parts, first is 1 and rest is
  // 2, so name gets "tab", part2 gets "own" and part1 is left alone.
  char* const tail[] = {out.name, out.part2, out.part1};
  const int rest = count - first;
  // Four parts without a database would run past the three slots.
  if (rest > 3) return refuse(err::kIllegalObjectNameValue);
  for (int k = 0; k < rest; ++k) {
    const Part& p = parts[count - 1 - k];
    // A null slot means that the caller does not accept that part. Slots filled before this
    // refusal keep their text, so outputs count only when the answer is true.
    if (!tail[k]) return refuse(err::kIllegalObjectNameValue);
    copy_part(tail[k], p.text, p.length);
  }
  return true;
}

int check_object_name(const char* text, ErrorCode code) {
  NameFault fault;
  return check_object_name_text(text, code, &fault) ? 1 : raise_fault(fault);
}

int copy_object_name(char* out, const char* text, std::size_t length, const char* symbol) {
  NameFault fault;
  return copy_object_name_text(out, text, length, symbol, &fault) ? 1 : raise_fault(fault);
}

int parse_qualified_name(const NameParts& out, const char* text, std::ptrdiff_t length, const char* symbol) {
  NameFault fault;
  return parse_qualified_name_text(out, text, length, symbol, &fault) ? 1 : raise_fault(fault);
}

int substitute_name_variable(const char* name, const NameParts& out, unsigned* expected_storage) {
  // expected_storage goes both ways: it brings the storage wanted and takes back the one found,
  // SC_NONE when the name is no plain variable.
  const unsigned expected = *expected_storage;
  SymbolRecord* symbol = symbol_find(false, name);
  const bool variable = symbol && !(symbol->kind & (kSymCursor | kSymRoutineKinds));
  unsigned storage = variable ? type_storage(symbol->type) : SC_NONE;
  // The storage of the value held counts before the declared type.
  if (variable && symbol->value) storage = symbol->value->storage();
  *expected_storage = storage;
  // A CHAR value also serves where VARCHAR is wanted. A name that does not fit is no error: it
  // stands for itself and is copied as written.
  const bool fits = storage == expected || (expected == SC_VARCHAR && storage == SC_CHAR);
  if (!variable || !fits) {
    if (out.name) str_copy_bounded(kNameBuffer, out.name, name);
    return 1;
  }
  // The declared type fits but there is no value to take a name from, which is an error and not a
  // reason to use the name itself.
  if (!symbol->value) {
    raise_error_text(err::kSymbolNotInitialized, symbol->name);
    return 0;
  }
  const ValueRecord* v = symbol->value;
  if (v->is_null()) {
    raise_error(err::kValueIsNull);
    return 0;
  }
  const char* text = reinterpret_cast<const char*>(v->data());
  switch (storage) {
    case SC_OBJNAME:
    case SC_CHAR:
      return parse_qualified_name(out, text, static_cast<std::ptrdiff_t>(v->length()), symbol->name);
    default:  // VARCHAR: a 16-bit count, then the characters
      return parse_qualified_name(out, text + 2, static_cast<std::ptrdiff_t>(counted_length(v->data())),
                                  symbol->name);
  }
}

namespace {

bool is_placeholder() {
  const std::uint8_t kind = current_token_kind();
  return kind == tok::kValuePlaceholder || kind == tok::kObjectPlaceholder;
}

// A placeholder's value as VARCHAR (the caller releases it); null after
// raising -12385 for NULL.
ValueRecord* placeholder_text() {
  ValueRecord* v = fetch_operand_value(1);
  if (!v) return nullptr;
  ValueRecord* text = v->storage() == SC_VARCHAR ? v : value_convert(type_word_of(SC_VARCHAR, 0), value_copy(v));
  if (text && text->is_null()) {
    value_release(text);
    raise_error(err::kValueIsNull);
    return nullptr;
  }
  return text;
}

// A placeholder copied whole, or a name token substituted as expected.
int fetch_name_operand(char* name, unsigned expected) {
  *name = '\0';
  // A placeholder's text is copied whole here, without a check of its characters;
  // eval_name_operand parses it as an identifier instead. The text starts after the 2-byte count.
  if (is_placeholder()) {
    ValueRecord* text = fetch_string_operand(false);
    if (!text) return 0;
    const int ok =
        copy_object_name(name, reinterpret_cast<const char*>(text->data()) + 2, counted_length(text->data()), nullptr);
    value_release(text);
    return ok;
  }
  const char* token_name = skip_token_payload();
  NameParts out;
  out.name = name;
  // Only the name slot is set, so a variable whose value has several parts is refused. The storage
  // written back to expected is not used.
  return substitute_name_variable(token_name, out, &expected);
}

}  // namespace

// A user name is taken as it stands, leading blanks aside, and is not looked up as a variable.
int fetch_user_name_operand(char* user) {
  ValueRecord* text = fetch_string_operand(false);
  if (!text) return 0;
  const int ok =
      copy_object_name(user, reinterpret_cast<const char*>(text->data()) + 2, counted_length(text->data()), nullptr);
  value_release(text);
  return ok;
}

int eval_name_operand(char* name) {
  *name = '\0';
  NameParts out;
  out.name = name;
  if (is_placeholder()) {
    ValueRecord* text = placeholder_text();
    if (!text) return 0;
    // Only the name slot is set here too, so a text such as "own.tab" is refused.
    const int ok = parse_qualified_name(out, reinterpret_cast<const char*>(text->data()) + 2,
                                        counted_length(text->data()), nullptr);
    value_release(text);
    return ok;
  }
  unsigned expected = SC_OBJNAME;
  return substitute_name_variable(skip_token_payload(), out, &expected);
}

// The two differ in which variables stand for a name: those of SC_OBJNAME here, those of VARCHAR
// or CHAR in the next.
int fetch_name_operand_objname(char* name) { return fetch_name_operand(name, SC_OBJNAME); }
int fetch_name_operand_varchar(char* name) { return fetch_name_operand(name, SC_VARCHAR); }

}  // namespace brenvox
