// DAL's arithmetic rules as SQL functions.
#include "dataserver/query/sql_functions.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/values/value_errors.h"

namespace dataserver::query {
namespace {

// These texts also identify the error: value_error_of compares SQLite's message with them, so both
// uses must share the constants.
constexpr const char* kDivideByZeroMessage = "DAL: division by zero";
constexpr const char* kOverflowMessage = "DAL: size overflow in calculation";

// Integer or real quotient (remainder when remainder is set), truncated
// toward zero as DAL's integer and decimal division is.
void divide(sqlite3_context* ctx, int, sqlite3_value** v, bool remainder) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL || sqlite3_value_type(v[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  // The numeric type is asked for, so a text that looks like an integer counts as one. Two
  // integers give a truncated quotient, 7 / 2 = 3 and -7 / 2 = -3; if either is real the fraction
  // stays, 7.0 / 2 = 3.5.
  const bool integers = sqlite3_value_numeric_type(v[0]) == SQLITE_INTEGER &&
                        sqlite3_value_numeric_type(v[1]) == SQLITE_INTEGER;
  if (integers) {
    const std::int64_t a = sqlite3_value_int64(v[0]), b = sqlite3_value_int64(v[1]);
    if (b == 0) return sqlite3_result_error(ctx, kDivideByZeroMessage, -1);
    // The quotient would be 2^63, one past the largest integer, and C++ leaves both / and %
    // undefined for this pair.
    if (a == INT64_MIN && b == -1) return sqlite3_result_error(ctx, kOverflowMessage, -1);
    sqlite3_result_int64(ctx, remainder ? a % b : a / b);
    return;
  }
  const double a = sqlite3_value_double(v[0]), b = sqlite3_value_double(v[1]);
  if (b == 0) return sqlite3_result_error(ctx, kDivideByZeroMessage, -1);
  sqlite3_result_double(ctx, remainder ? std::fmod(a, b) : a / b);
}

void quotient(sqlite3_context* ctx, int n, sqlite3_value** v) { divide(ctx, n, v, false); }
void remainder_of(sqlite3_context* ctx, int n, sqlite3_value** v) { divide(ctx, n, v, true); }

// A text padded with blanks to n characters (the store's text is UTF-8;
// one character per byte that does not continue a sequence).
void pad(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const auto* text = sqlite3_value_text(v[0]);
  // Asked for after the text, so that it is the length of the UTF-8 form just produced.
  const int bytes = sqlite3_value_bytes(v[0]);
  const std::int64_t wanted = sqlite3_value_int64(v[1]);
  std::int64_t characters = 0;
  // An e acute, bytes C3 A9, counts once because A9 continues a sequence; padded to 3 characters
  // it gets two blanks and takes 4 bytes.
  for (int i = 0; i < bytes; ++i) characters += (text[i] & 0xC0) != 0x80;
  std::string out(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
  // A text already long enough is returned whole, not cut.
  if (characters < wanted) out.append(static_cast<std::size_t>(wanted - characters), ' ');
  // SQLite must take its own copy, since out is gone on return.
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

}  // namespace

bool register_value_functions(sqlite3* db) {
  // Deterministic lets SQLite reuse a result for equal arguments; innocuous lets views and
  // triggers call the functions even where the schema is not trusted.
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  return sqlite3_create_function_v2(db, kQuotientFunction, 2, kFlags, nullptr, quotient, nullptr, nullptr, nullptr) ==
             SQLITE_OK &&
         sqlite3_create_function_v2(db, kRemainderFunction, 2, kFlags, nullptr, remainder_of, nullptr, nullptr,
                                    nullptr) == SQLITE_OK &&
         sqlite3_create_function_v2(db, kPadFunction, 2, kFlags, nullptr, pad, nullptr, nullptr, nullptr) == SQLITE_OK;
}

brenvox::wire::WireCode value_error_of(sqlite3* db) {
  // The message is that of the handle's latest call, so ask before using the handle again.
  const char* message = sqlite3_errmsg(db);
  if (std::strcmp(message, kDivideByZeroMessage) == 0) return brenvox::err::kDivideByZero;
  if (std::strcmp(message, kOverflowMessage) == 0) return brenvox::err::kSizeOverflowInCalculation;
  return 0;
}

}  // namespace dataserver::query
