/*
 * Lets SQL that the database keeps convert values by the formats of whichever session runs it. The
 * formats travel as connection settings: one function writes the SET statements, and four
 * functions made in the current schema read them back with current_setting and pass them to
 * conversion functions in pg_temp. Kept SQL calls those four by name, in the text that
 * kept_session_conversion_sql builds. So the schema functions, the pg_temp functions and the
 * settings must all be there before such SQL runs.
 */
#include "dataserver/store/postgresql/session_settings.h"

#include <cstring>
#include <iterator>

#include "dataserver/store/postgresql/connection.h"
#include "dataserver/store/postgresql/integer_bounds.h"
#include "dataserver/store/postgresql/statement.h"
#include "dataserver/store/sql_quoting.h"
#include "dataserver/store/value_functions.h"
#include "engine/base/error_codes.h"
#include "engine/wire/type_word.h"
#include "platform/msgbox/terminal_text.h"

namespace dataserver::postgresql {
namespace {

// The settings are "dal.<name>"; their names are ours alone.
constexpr const char* kSettings[] = {"thousands", "point",     "money_thousands", "money_point", "currency",
                                     "currency_first", "left", "fill",           "zone"};
// A transaction-level lock: it is held until the transaction that makes the functions ends, so a
// second server waits instead of replacing the same catalog rows at the same moment.
constexpr const char* kFunctionsLock = "SELECT pg_advisory_xact_lock(hashtext('dal$session_functions'))";

// With one argument current_setting raises an error for a setting never set, so
// session_settings_sql must have run on the connection first.
std::string setting(const char* name) { return std::string("current_setting('dal.") + name + "')"; }

// The statement comes without its semicolon, which the function bodies add.
std::string refusal(brenvox::ErrorCode code) {
  return "RAISE EXCEPTION '" + std::string(store::kConversionMessagePrefix) + store::conversion_code_text(code) + "'";
}

// A format character as the store's UTF-8; none for the zero byte.
std::string character(char c) { return c == 0 ? std::string() : brenvox::cp1252_to_utf8(std::string(1, c)); }

// Every byte a text setting can carry: no zero byte, no control character.
std::string settable(const std::string& text) {
  // One control character empties the whole text, not just that byte. An emptied zone then makes
  // dal$session_clock refuse.
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20) return {};
  return text;
}

// PL/pgSQL looks up the pg_temp functions when a body runs, so these can be kept in the schema
// while each session uses its own temporary ones. STABLE, not IMMUTABLE, because the settings
// differ between sessions.
std::string functions_sql() {
  return std::string(kFunctionsLock) +
         ";"
         "CREATE OR REPLACE FUNCTION \"dal$session_decimal\"(t text, units integer, scale integer) RETURNS numeric "
         "LANGUAGE plpgsql STABLE AS $f$BEGIN RETURN pg_temp.dal_text_decimal(t, units, scale, " +
         setting("thousands") + ", " + setting("point") +
         "); END$f$;"
         "CREATE OR REPLACE FUNCTION \"dal$session_money\"(t text, units integer, scale integer) RETURNS numeric "
         "LANGUAGE plpgsql STABLE AS $f$BEGIN RETURN pg_temp.dal_text_money(t, units, scale, " +
         setting("money_thousands") + ", " + setting("money_point") + ", " + setting("currency") + ", " +
         setting("currency_first") +
         " = 't'); END$f$;"
         "CREATE OR REPLACE FUNCTION \"dal$session_justified\"(t text, width integer) RETURNS text "
         "LANGUAGE plpgsql STABLE AS $f$BEGIN "
         "IF t IS NOT NULL AND " + setting("fill") + " = '' THEN " + refusal(brenvox::err::kNotImplemented) +
         "; END IF; "
         "RETURN pg_temp.dal_justified(t, width, " + setting("left") + " = 't', " + setting("fill") +
         "); END$f$;"
         "CREATE OR REPLACE FUNCTION \"dal$session_clock\"(ts timestamp, lo bigint, hi bigint) RETURNS bigint "
         "LANGUAGE plpgsql STABLE AS $f$BEGIN "
         // A client that could not tell its zone gets no count.
         "IF ts IS NOT NULL AND " + setting("zone") + " = '' THEN " + refusal(brenvox::err::kNotImplemented) +
         "; END IF; "
         "RETURN pg_temp.dal_timestamp_clock(ts, " + setting("zone") + ", lo, hi); END$f$;";
}

}  // namespace

// Looking first spares a database that has the functions the lock and the DDL. Only names are
// counted, so a changed body does not reach a schema that already holds all four.
bool make_session_functions(Connection& pg) {
  Statement present(pg,
                    "SELECT count(*) FROM pg_proc WHERE pronamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) "
                    "AND proname IN ('dal$session_decimal', 'dal$session_money', 'dal$session_justified', "
                    "'dal$session_clock')",
                    Reading::whole);
  if (present.step() != Step::row) return false;
  // The 4 must match both the names in the query above and the functions in functions_sql.
  if (present.integer(0) == 4) return true;
  // Servers opening the database at once make them one after another.
  return pg.exec(functions_sql());
}

std::string session_settings_sql(const brenvox::wire::SessionFormats& f) {
  // In the order of kSettings, since the loop below pairs them by index. The currency may fill its
  // whole field with no zero byte, hence strnlen.
  const std::string values[] = {character(f.number.thousands),
                                character(f.number.point),
                                character(f.money_number.thousands),
                                character(f.money_number.point),
                                brenvox::cp1252_to_utf8(settable(std::string(f.currency, strnlen(f.currency, sizeof f.currency)))),
                                (f.money_flags & 1) ? "t" : "f",
                                f.justify_numbers_left ? "t" : "f",
                                character(static_cast<char>(f.fill_char)),
                                settable(f.zone)};
  std::string sql;
  // The dotted name is quoted as one identifier, because a bare left is a keyword.
  for (std::size_t i = 0; i < std::size(kSettings); ++i)
    sql += std::string("SET \"dal.") + kSettings[i] + "\" TO " + sql_string(values[i]) + ";";
  return sql;
}

std::optional<std::string> kept_session_conversion_sql(const std::string& sql, std::uint32_t from, std::uint32_t to,
                                                       const std::string& float_text) {
  // For a decimal or money target only the target is tested, yet the called functions take text,
  // so sql must already yield text.
  const unsigned source = brenvox::type_storage(from), target = brenvox::type_storage(to);
  if (target == brenvox::SC_DECIMAL || target == brenvox::SC_MONEY) {
    const unsigned scale = brenvox::type_scale(to) == brenvox::kScaleUndeclared ? 0 : brenvox::type_scale(to);
    // Two digits a byte, less one half-byte, less the scale: length 4 and scale 2 give 8 - 1 - 2 =
    // 5 digits before the point.
    const int units = static_cast<int>(2 * brenvox::type_length(to)) - 1 - static_cast<int>(scale);
    return std::string(target == brenvox::SC_MONEY ? "\"dal$session_money\"(" : "\"dal$session_decimal\"(") + sql +
           ", " + std::to_string(units) + ", " + std::to_string(scale) + ")";
  }
  if (target == brenvox::SC_CHAR && source == brenvox::SC_FLOAT)
    return "\"dal$session_justified\"(" + float_text + ", " + std::to_string(brenvox::type_length(to)) + ")";
  if (source == brenvox::SC_TIMESTAMP && (target == brenvox::SC_SIGNED || target == brenvox::SC_UNSIGNED)) {
    const unsigned width = brenvox::type_length(to);
    // integer_bounds shifts a 64-bit one by up to 8 * width bits, which a width of 8 would
    // overflow. Width 2 gives -32768 to 32767 signed, 0 to 65535 unsigned.
    if (width != 1 && width != 2 && width != 4) return std::nullopt;
    const bool is_signed = target == brenvox::SC_SIGNED;
    const auto [lo, hi] = integer_bounds(width, is_signed);
    return "\"dal$session_clock\"(" + sql + ", " + std::to_string(lo) + ", " + std::to_string(hi) + ")";
  }
  return std::nullopt;
}

}  // namespace dataserver::postgresql
