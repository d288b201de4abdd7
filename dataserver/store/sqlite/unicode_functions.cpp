// UNICODE values into texts and back as DAL's value library converts them:
// a unit keeps only its low byte, a byte widens to a unit of its number.
#include "dataserver/store/sqlite/unicode_functions.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "dataserver/store/conversion_warnings.h"
#include "dataserver/store/value_functions.h"
#include "platform/msgbox/terminal_text.h"

namespace dataserver::sqlite {
namespace {

std::string_view bytes_of(sqlite3_value* v) {
  const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
  return {p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v))};
}

// (units): the text in the system's characters, stored as UTF-8.
void unicode_text(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const std::string_view units = bytes_of(argv[0]);
  std::string bytes;
  for (std::size_t at = 0; at + 1 < units.size(); at += 2) {
    const auto high = static_cast<unsigned char>(units[at]), low = static_cast<unsigned char>(units[at + 1]);
    if (high == 0 && low == 0) break;  // the value ends at its zero unit
    // A CHAR's zero bytes read as blanks.
    bytes += low ? static_cast<char>(low) : ' ';
  }
  const std::string text = brenvox::cp1252_to_utf8(bytes);
  sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// (text): each byte of the system's text as a unit, high byte first.
void text_unicode(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const std::string text =
      brenvox::terminal_input_to_cp1252(std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))));
  std::string units;
  for (std::size_t i = 0; i < text.size(); ++i) {
    units += '\0';
    units += text[i] ? text[i] : ' ';
  }
  sqlite3_result_blob(ctx, units.data(), static_cast<int>(units.size()), SQLITE_TRANSIENT);
}

// (bytes): its whole units, an odd last byte dropped.
void whole_units(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const std::string_view bytes = bytes_of(argv[0]);
  const std::size_t n = bytes.size() / 2 * 2;
  sqlite3_result_blob(ctx, bytes.data(), static_cast<int>(n), SQLITE_TRANSIENT);
}

// (text, characters): the first characters of a UTF-8 text.
void cut_text(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const std::string_view text(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
  const sqlite3_int64 keep = sqlite3_value_int64(argv[1]);
  std::size_t at = 0;
  for (sqlite3_int64 n = 0; at < text.size() && n < keep; ++n) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  if (at < text.size()) store::note_conversion_warning(brenvox::err::kValueTruncated);
  sqlite3_result_text(ctx, text.data(), static_cast<int>(at), SQLITE_TRANSIENT);
}

// (bytes, bytes): the first bytes.
void cut_bytes(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const std::string_view bytes = bytes_of(argv[0]);
  const auto keep = static_cast<std::size_t>(std::max<sqlite3_int64>(0, sqlite3_value_int64(argv[1])));
  if (bytes.size() > keep) store::note_conversion_warning(brenvox::err::kValueTruncated);
  sqlite3_result_blob(ctx, bytes.data(), static_cast<int>(std::min(bytes.size(), keep)), SQLITE_TRANSIENT);
}

// (bytes): a LONGBIN as the short binary it is read into.
void short_binary(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const std::string_view bytes = bytes_of(argv[0]);
  if (bytes.size() > store::kLongestShortValue) {
    const std::string message = std::string(store::kConversionMessagePrefix) +
                                store::conversion_code_text(brenvox::err::kSizeOverflowInConversion);
    return sqlite3_result_error(ctx, message.c_str(), -1);
  }
  sqlite3_result_blob(ctx, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

}  // namespace

bool register_unicode_functions(sqlite3* db) {
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  constexpr int kCutFlags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
  return sqlite3_create_function_v2(db, store::kUnicodeTextFunction, 1, kFlags, nullptr, unicode_text, nullptr,
                                    nullptr, nullptr) == SQLITE_OK &&
         sqlite3_create_function_v2(db, store::kTextUnicodeFunction, 1, kFlags, nullptr, text_unicode, nullptr,
                                    nullptr, nullptr) == SQLITE_OK &&
         sqlite3_create_function_v2(db, store::kWholeUnitsFunction, 1, kFlags, nullptr, whole_units, nullptr,
                                    nullptr, nullptr) == SQLITE_OK &&
         // Not deterministic: each run of a statement must warn again,
         // not once when a constant argument is folded.
         sqlite3_create_function_v2(db, store::kCutTextFunction, 2, kCutFlags, nullptr, cut_text, nullptr, nullptr,
                                    nullptr) == SQLITE_OK &&
         sqlite3_create_function_v2(db, store::kCutBytesFunction, 2, kCutFlags, nullptr, cut_bytes, nullptr,
                                    nullptr, nullptr) == SQLITE_OK &&
         sqlite3_create_function_v2(db, store::kShortBinaryFunction, 1, kFlags, nullptr, short_binary, nullptr,
                                    nullptr, nullptr) == SQLITE_OK;
}

}  // namespace dataserver::sqlite
