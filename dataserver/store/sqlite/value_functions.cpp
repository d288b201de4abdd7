// DAL's arithmetic rules as SQLite functions.
#include "dataserver/store/sqlite/value_functions.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "dataserver/store/value_functions.h"

namespace dataserver::sqlite {
namespace {

using store::kDivideByZeroMessage;
using store::kOverflowMessage;

// An error result with one of the messages the server maps to DAL codes.
void fail(sqlite3_context* ctx, std::string_view message) {
  sqlite3_result_error(ctx, message.data(), static_cast<int>(message.size()));
}

// Integer or real quotient (remainder when remainder is set), truncated
// toward zero as DAL's integer and decimal division is.
void divide(sqlite3_context* ctx, int, sqlite3_value** v, bool remainder) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL || sqlite3_value_type(v[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const bool integers =
      sqlite3_value_numeric_type(v[0]) == SQLITE_INTEGER && sqlite3_value_numeric_type(v[1]) == SQLITE_INTEGER;
  if (integers) {
    const std::int64_t a = sqlite3_value_int64(v[0]), b = sqlite3_value_int64(v[1]);
    if (b == 0) return fail(ctx, kDivideByZeroMessage);
    if (a == INT64_MIN && b == -1) return fail(ctx, kOverflowMessage);
    sqlite3_result_int64(ctx, remainder ? a % b : a / b);
    return;
  }
  const double a = sqlite3_value_double(v[0]), b = sqlite3_value_double(v[1]);
  if (b == 0) return fail(ctx, kDivideByZeroMessage);
  sqlite3_result_double(ctx, remainder ? std::fmod(a, b) : a / b);
}

void quotient(sqlite3_context* ctx, int n, sqlite3_value** v) { divide(ctx, n, v, false); }
void remainder_of(sqlite3_context* ctx, int n, sqlite3_value** v) { divide(ctx, n, v, true); }

// A text padded with blanks to n characters (the store's text is UTF-8;
// one character per byte that does not continue a sequence).
void pad(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const auto* text = sqlite3_value_text(v[0]);
  const int bytes = sqlite3_value_bytes(v[0]);
  const std::int64_t wanted = sqlite3_value_int64(v[1]);
  std::int64_t characters = 0;
  for (int i = 0; i < bytes; ++i) characters += (text[i] & 0xC0) != 0x80;
  std::string out(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
  if (characters < wanted) out.append(static_cast<std::size_t>(wanted - characters), ' ');
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

}  // namespace

bool register_value_functions(sqlite3* db) {
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  return sqlite3_create_function_v2(db, store::kQuotientFunction, 2, kFlags, nullptr, quotient, nullptr, nullptr,
                                    nullptr) == SQLITE_OK &&
         sqlite3_create_function_v2(db, store::kRemainderFunction, 2, kFlags, nullptr, remainder_of, nullptr, nullptr,
                                    nullptr) == SQLITE_OK &&
         sqlite3_create_function_v2(db, store::kPadFunction, 2, kFlags, nullptr, pad, nullptr, nullptr, nullptr) ==
             SQLITE_OK;
}

}  // namespace dataserver::sqlite
