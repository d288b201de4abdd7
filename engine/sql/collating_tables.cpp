// Building collating tables and reading their definitions.
#include "engine/sql/collating_tables.h"

#include <cstdio>

#include "engine/base/error_codes.h"
#include "engine/compiler/keywords.h"
#include "engine/sql/statement_hooks.h"
#include "engine/values/litcalc.h"
#include "engine/values/value_lifetime.h"
#include "engine/wire/byte_fields.h"

namespace brenvox {

using namespace running;

namespace {

// Turns the element list of a collating sequence, read from the running statement, into a table of
// weights and ranks. The parser joins the parts of a grouped element into one string and passes
// the collected strings to the builder, which checks them for repeats before it writes any byte.
// Reading moves the shared token pointer, so the order of skips and value fetches must follow the
// syntax.
constexpr std::size_t kCodes = 256, kRanksAt = 256;
constexpr TypeWord kByteType = 0x100C;  // TINYINT UNSIGNED of one byte

// One value of an element as its characters, appended to out. False after
// raising.
bool element_value(std::string& out) {
  ValueRecord* v = fetch_operand_value(0);
  if (!v) return false;
  if (v->is_null()) return value_release(v), raise_error(err::kValueIsNull), false;
  const unsigned storage = v->storage();
  bool ok = true;
  if (storage == SC_CHAR || storage == SC_BINARY) {
    std::size_t n = v->length();
    // CHAR is padded; its blanks are not part of the element.
    while (storage == SC_CHAR && n > 0 && (v->data()[n - 1] == ' ' || v->data()[n - 1] == 0)) --n;
    out.append(reinterpret_cast<const char*>(v->data()), n);
  } else if (storage == SC_VARCHAR) {
    // The characters follow a two-byte length in host order. Nothing is trimmed here, so a
    // trailing blank counts as a character of the element.
    out.append(reinterpret_cast<const char*>(v->data() + 2), wire::load_u16(v->data(), wire::host_order()));
  } else if (storage >= SC_UNSIGNED && storage <= SC_DECIMAL) {
    // A number stands for the character with that code: 65 adds 'A'.
    ValueRecord* byte = value_convert(kByteType, v);
    v = byte;
    if (!byte) return false;
    // Code 0 is refused because the builder reserves it with weight and rank 0.
    if (byte->data()[0] == 0) ok = (raise_error(err::kZeroCharacter), false);
    else out.push_back(static_cast<char>(byte->data()[0]));
  } else {
    ok = (raise_error(err::kIllegalType), false);
  }
  value_release(v);
  return ok;
}

bool at(std::uint8_t kind) { return current_token_kind() == kind; }

}  // namespace

ErrorCode build_collating_table(const std::vector<std::string>& elements, std::uint8_t* table,
                                unsigned char* repeated) {
  bool named[kCodes] = {};
  named[0] = true;  // character 0 is reserved
  for (const std::string& e : elements)
    for (unsigned char c : e) {
      // Catches a repeat within one element as well as across elements.
      if (named[c]) return *repeated = c, err::kCharacterRepeated;
      named[c] = true;
    }
  table[0] = 0;
  table[kRanksAt] = 0;
  unsigned weight = 0, rank = 0;
  for (const std::string& e : elements) {
    // One step per element, so its characters share a weight while their ranks differ. For "aA",
    // "b": a and A weigh 1 with ranks 1 and 2, b weighs 2 with rank 3.
    ++weight;
    for (unsigned char c : e) {
      table[c] = static_cast<std::uint8_t>(weight);
      table[kRanksAt + c] = static_cast<std::uint8_t>(++rank);
    }
  }
  // Both counters run on from the named characters; in that example code 1 gets weight 3 and rank
  // 4.
  for (unsigned c = 1; c < kCodes; ++c) {
    if (named[c]) continue;
    table[c] = static_cast<std::uint8_t>(++weight);
    table[kRanksAt + c] = static_cast<std::uint8_t>(++rank);
  }
  return 0;
}

bool parse_collating_table(std::uint8_t* table) {
  skip_token();  // =
  skip_token();  // (
  std::vector<std::string> elements;
  do {
    if (at(tok::kComma)) skip_token();
    std::string element;
    if (at(tok::kLParen)) {
      do {
        skip_token();  // ( or ,
        if (!element_value(element)) return false;
      } while (at(tok::kComma));
      skip_token();  // )
    } else if (!element_value(element)) {
      return false;
    }
    elements.push_back(std::move(element));
  } while (at(tok::kComma));
  skip_token();  // )
  unsigned char repeated = 0;
  if (build_collating_table(elements, table, &repeated) != 0) {
    char shown[16];
    std::snprintf(shown, sizeof shown, "'%c' (%d)", repeated, repeated);
    return raise_error_text(err::kCharacterRepeated, shown), false;
  }
  return true;
}

}  // namespace brenvox
