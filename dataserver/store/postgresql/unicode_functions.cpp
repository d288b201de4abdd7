// UNICODE values (bytea, units high byte first) into texts and back as
// DAL's value library converts them: a unit keeps only its low byte, read
// as a character of the system's code page; a byte widens to a unit of its
// number.
#include "dataserver/store/postgresql/unicode_functions.h"

#include "dataserver/store/conversion_warnings.h"
#include "dataserver/store/value_functions.h"

namespace dataserver::postgresql {

std::string unicode_functions_sql() {
  // The characters of the code page's bytes 0x80 to 0x9F; its five
  // undefined ones stand for the control characters of their numbers.
  const std::string high =
      "ARRAY[8364, 129, 8218, 402, 8222, 8230, 8224, 8225, 710, 8240, 352, 8249, 338, 141, 381, 143, "
      "144, 8216, 8217, 8220, 8221, 8226, 8211, 8212, 732, 8482, 353, 8250, 339, 157, 382, 376]";
  const std::string text_fn = store::kUnicodeTextFunction, unicode_fn = store::kTextUnicodeFunction,
                    units_fn = store::kWholeUnitsFunction;
  const std::string truncated = "RAISE WARNING '" + std::string(store::kConversionWarningPrefix) +
                                std::to_string(brenvox::err::kValueTruncated) + "'";
  return
      // (units): a zero low byte reads as a blank, as a CHAR's
      // zero bytes do; the value ends at its zero unit.
      "CREATE FUNCTION pg_temp." + text_fn + "(u bytea) RETURNS text "
      "LANGUAGE plpgsql IMMUTABLE AS $f$DECLARE r text := ''; i integer := 0; b integer; BEGIN "
      "IF u IS NULL THEN RETURN NULL; END IF; "
      "WHILE i < length(u) / 2 LOOP "
      "IF get_byte(u, 2 * i) = 0 AND get_byte(u, 2 * i + 1) = 0 THEN EXIT; END IF; "
      "b := get_byte(u, 2 * i + 1); "
      "IF b = 0 THEN b := 32; ELSIF b >= 128 AND b < 160 THEN b := (" + high + ")[b - 127]; END IF; "
      "r := r || chr(b); i := i + 1; END LOOP; RETURN r; END$f$;"
      // (text): a character the code page lacks becomes '?'.
      "CREATE FUNCTION pg_temp." + unicode_fn + "(t text) RETURNS bytea "
      "LANGUAGE plpgsql IMMUTABLE AS $f$DECLARE r bytea := ''::bytea; i integer := 1; c integer; k integer; BEGIN "
      "IF t IS NULL THEN RETURN NULL; END IF; "
      "WHILE i <= length(t) LOOP "
      "c := ascii(substr(t, i, 1)); "
      "IF c = 0 THEN c := 32; ELSIF (c >= 128 AND c < 160) OR c > 255 THEN "
      "k := array_position(" + high + ", c); c := CASE WHEN k IS NULL THEN 63 ELSE 127 + k END; END IF; "
      "r := r || set_byte('\\x0000'::bytea, 1, c); i := i + 1; END LOOP; RETURN r; END$f$;"
      // (bytes): its whole units, an odd last byte dropped.
      "CREATE FUNCTION pg_temp." + units_fn + "(b bytea) RETURNS bytea "
      "LANGUAGE sql IMMUTABLE AS $f$SELECT substring(b FROM 1 FOR length(b) / 2 * 2)$f$;"
      // The cuts are volatile so that a kept plan does not fold a
      // constant's cut, and with it its warning, away.
      "CREATE FUNCTION pg_temp." + std::string(store::kCutTextFunction) + "(t text, n integer) RETURNS text "
      "LANGUAGE plpgsql VOLATILE AS $f$BEGIN IF length(t) > n THEN " + truncated + "; RETURN substr(t, 1, n); "
      "END IF; RETURN t; END$f$;"
      "CREATE FUNCTION pg_temp." + std::string(store::kCutBytesFunction) + "(b bytea, n integer) RETURNS bytea "
      "LANGUAGE plpgsql VOLATILE AS $f$BEGIN IF length(b) > n THEN " + truncated + "; "
      "RETURN substring(b FROM 1 FOR n); END IF; RETURN b; END$f$;"
      "CREATE FUNCTION pg_temp." + std::string(store::kShortBinaryFunction) + "(b bytea) RETURNS bytea "
      "LANGUAGE plpgsql IMMUTABLE AS $f$BEGIN IF length(b) > " + std::to_string(store::kLongestShortValue) +
      " THEN RAISE EXCEPTION '" + std::string(store::kConversionMessagePrefix) +
      store::conversion_code_text(brenvox::err::kSizeOverflowInConversion) + "'; END IF; RETURN b; END$f$;";
}

}  // namespace dataserver::postgresql
