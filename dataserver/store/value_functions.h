// The SQL functions the translated statements call where SQL's rules
// differ from DAL's: a quotient or remainder by zero is an error in DAL,
// where SQL answers NULL; a CHAR value keeps its trailing blanks in DAL,
// where the store drops them; date and time arithmetic follows DAL's
// calendar and its valid times. Every backend connection that runs
// translated statements defines them under these names, and fails with
// these messages, so the server answers DAL's codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/error_codes.h"
#include "engine/wire/protocol_errors.h"

namespace dataserver::store {

// The names the translator writes.
constexpr const char* kQuotientFunction = "dal_quotient";
constexpr const char* kRemainderFunction = "dal_remainder";
constexpr const char* kPadFunction = "dal_pad";  // (text, characters): blanks up to that length
// (storage code, value, n): the DATE n days or the TIME or TIMESTAMP n
// seconds later.
constexpr const char* kDateTimeSumFunction = "dal_datetime_sum";
// (storage code, a, b): a - b in days (DATE) or seconds (TIME, TIMESTAMP).
constexpr const char* kDateTimeDifferenceFunction = "dal_datetime_difference";

// (storage code, value): the DATE, TIME or TIMESTAMP as the value library
// writes it with its default pictures.
constexpr const char* kDateTimeTextFunction = "dal_datetime_text";
// (value, type word): the value a change computed, unchanged when the
// column of that type can keep it; else the statement fails, so that no
// row holds a value that no read of it could give back.
constexpr const char* kStoredValueFunction = "dal_stored_value";
// (text, type word): the text read as a number of that integer, BOOLEAN or
// FLOAT type by DAL's rule (leading blanks, an optional sign, digits, a
// fraction after "." or ",", an exponent for FLOAT only, trailing blanks;
// anything else fails), where a plain cast would read a prefix or refuse.
constexpr const char* kTextNumberFunction = "dal_text_number";
// (storage code, value, real): a DATE as its day number (1 for 1 January
// of year 1), a TIME as its seconds since midnight (with the hundredths
// when real), a TIMESTAMP (real only) as day number x 86400 + its seconds.
constexpr const char* kDateTimeNumberFunction = "dal_datetime_number";
// (value, width): a FLOAT of 4 or 8 bytes as the value library writes it
// ("1.5E+00").
constexpr const char* kFloatTextFunction = "dal_float_text";
// (value, scale, width, key): a FLOAT of 4 or 8 bytes as a decimal at the
// scale by DAL's conversion (its 7 or 15 significant digits rounded half up
// at the scale); a scaled count, or a key when key is 1.
constexpr const char* kFloatDecimalFunction = "dal_float_decimal";
// (value, source type word, target type word, the session's formats as the
// request carried them): a conversion that follows those formats or that
// time zone, by the value library's own routine.
constexpr const char* kSessionConversionFunction = "dal_session_convert";
// (value, source type word, target type word): the same by the formats of
// the session whose request runs the statement, for SQL the store keeps.
constexpr const char* kCurrentSessionConversionFunction = "dal_session_convert_now";

// Long decimals (long_decimal.h), kept as keys where the store keeps
// them apart. (value, shift): a scaled count, a key or a float times
// 10^shift as a key; the arithmetic takes two of those and gives a key;
// "as count" gives a key back as an integer, "as real" (key, scale) as a
// float; the total is the SUM aggregate.
constexpr const char* kLongDecimalFunction = "dal_long";
constexpr const char* kLongSumFunction = "dal_long_sum";
constexpr const char* kLongDifferenceFunction = "dal_long_difference";
constexpr const char* kLongProductFunction = "dal_long_product";
constexpr const char* kLongQuotientFunction = "dal_long_quotient";
constexpr const char* kLongRemainderFunction = "dal_long_remainder";
constexpr const char* kLongNegatedFunction = "dal_long_negated";
constexpr const char* kLongAsCountFunction = "dal_long_as_count";
constexpr const char* kLongAsRealFunction = "dal_long_as_real";
constexpr const char* kLongTotalFunction = "dal_long_total";

// UNICODE values (their units high byte first) and texts, as DAL converts
// them: (units) the text of each unit's low byte up to a zero unit, a zero
// byte read as a blank; (text) a UNICODE value of each character's byte
// widened; (bytes) the whole units of a BINARY or a UNICODE value.
constexpr const char* kUnicodeTextFunction = "dal_unicode_text";
constexpr const char* kTextUnicodeFunction = "dal_text_unicode";
constexpr const char* kWholeUnitsFunction = "dal_whole_units";
// A converted value cut to its target as DAL cuts it, with the client's
// warning 12106 when anything is lost: (text, characters), (bytes,
// bytes). A LONGBIN read as a short binary (bytes) is refused (-413) past
// 65535 bytes.
constexpr const char* kCutTextFunction = "dal_cut_text";
constexpr const char* kCutBytesFunction = "dal_cut_bytes";
constexpr const char* kShortBinaryFunction = "dal_short_binary";
constexpr std::uint32_t kLongestShortValue = 65535;

// The messages a statement fails with in one of them.
constexpr std::string_view kDivideByZeroMessage = "DAL: division by zero";
constexpr std::string_view kOverflowMessage = "DAL: size overflow in calculation";
constexpr std::string_view kDateTimeOutOfRangeMessage = "DAL: date/time value out of range";
constexpr std::string_view kDateCalculationMessage = "DAL: date calculation error";
// A conversion that failed: the prefix, then the DAL code.
constexpr std::string_view kConversionMessagePrefix = "DAL: conversion error ";

// The decimal digits of a conversion error's code, as the message carries it.
inline std::string conversion_code_text(brenvox::ErrorCode code) { return std::to_string(code); }

// The DAL error of a statement that failed with that message in one of
// these functions, or 0 when the failure is the backend's own.
inline brenvox::ErrorCode value_error_of(std::string_view message) {
  if (message == kDivideByZeroMessage) return brenvox::err::kDivideByZero;
  if (message == kOverflowMessage) return brenvox::err::kSizeOverflowInCalculation;
  if (message == kDateTimeOutOfRangeMessage) return brenvox::err::kDateTimeOutOfRange;
  if (message == kDateCalculationMessage) return brenvox::err::kDateCalculation;
  if (message.substr(0, kConversionMessagePrefix.size()) == kConversionMessagePrefix) {
    const std::string_view code = message.substr(kConversionMessagePrefix.size());
    for (brenvox::ErrorCode c : {brenvox::err::kInvalidIntegerLiteral, brenvox::err::kInvalidFloatLiteral,
                                 brenvox::err::kInvalidBooleanLiteral, brenvox::err::kSizeOverflowInConversion,
                                 brenvox::err::kSizeUnderflowInConversion, brenvox::err::kIllegalTypeInConversion,
                                 brenvox::err::kDateTimeOutOfRange, brenvox::err::kInvalidDateTimeLiteral,
                                 brenvox::err::kInvalidDecimalLiteral, brenvox::err::kIllegalConversion,
                                 brenvox::err::kNotImplemented})
      if (code == conversion_code_text(c)) return c;
  }
  return 0;
}

}  // namespace dataserver::store
