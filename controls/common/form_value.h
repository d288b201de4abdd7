// The forms' one value: what the query control hands out for a cell, what an
// input field's Valore holds and what the record-form engine copies between
// them. Empty (never assigned) is not Null (a database null) is not 0 is not
// the empty text. Text is Windows-1252 bytes; conversion to UTF-8 belongs to
// the screen's edge. A value owns its text and is copied freely.
//
// The conversions are the ones the forms rely on: the display text in the
// Italian forms ("," before the decimals, dd/mm/yyyy), the plain number text
// that goes into DAL ("." point), the leading number of a text, rounding to
// the nearest integer with ties to even, and display text to date.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace brenvox::controls {

enum class ValueKind {
  Empty,
  Null,
  Integer,   // 16-bit
  Long,      // 32-bit
  Single,
  Double,
  Currency,  // fixed point, four decimals
  Date,      // days from 30/12/1899, the fraction the time of day
  Text,
  Boolean,
};

// The calendar fields of a date value.
struct DateParts {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend bool operator==(const DateParts&, const DateParts&) = default;
};

class FormValue {
 public:
  FormValue() = default;  // Empty
  static FormValue null();
  static FormValue integer(std::int16_t v);
  static FormValue long_integer(std::int32_t v);
  static FormValue single(float v);
  static FormValue real(double v);
  // Currency counts ten-thousandths, so 1,5 is 15000.
  static FormValue currency_units(std::int64_t ten_thousandths);
  // The day serial: whole days from 30/12/1899, the fraction the time.
  static FormValue date_serial(double days);
  // nullopt for a day that no calendar has (31/02, month 13) or a field out
  // of range; years 100 to 9999.
  static std::optional<FormValue> date(const DateParts& parts);
  static FormValue text(std::string cp1252);
  static FormValue boolean(bool v);

  ValueKind kind() const { return kind_; }
  bool is_empty() const { return kind_ == ValueKind::Empty; }
  bool is_null() const { return kind_ == ValueKind::Null; }
  // Integer, Long, Single, Double or Currency.
  bool is_number() const;

  // The payload of the matching kind; calling the wrong one is a bug.
  std::int32_t as_long() const;          // Integer or Long
  double as_double() const;              // Single or Double
  std::int64_t as_currency_units() const;
  double as_date_serial() const;
  DateParts as_date_parts() const;
  const std::string& as_text() const;
  bool as_boolean() const;

  // Same kind and same payload: Empty and Null differ, 0 and "0" differ.
  friend bool operator==(const FormValue&, const FormValue&) = default;

 private:
  using Payload = std::variant<std::monostate, std::int32_t, double, std::int64_t, std::string, bool>;
  FormValue(ValueKind kind, Payload&& payload) : kind_(kind), payload_(std::move(payload)) {}

  ValueKind kind_ = ValueKind::Empty;
  Payload payload_;
};

// Whether a value counts as not filled in: Null, Empty, an Integer, Long,
// Single or Double equal to 0, the empty text. The text "0", a blank, a
// date, a Currency or a Boolean are filled in.
bool is_blank_value(const FormValue& value);

// The text a form shows for a value: numbers with "," before the decimals and
// no thousands separators (Double to 15 significant digits, Single to 7),
// dates "dd/mm/yyyy", a time of day "hh:mm:ss" after a blank when there is one
// (alone for day 30/12/1899), Boolean "True"/"False". Empty and Null show as
// the empty text, as they do when joined into a text.
std::string display_text(const FormValue& value);

// The number text for DAL and for the forms' plain conversions: "." point,
// a leading blank for 0 and positive values, a "-" for negative ones, no 0
// before the point (" .5"), 15 significant digits.
std::string plain_number_text(double value);
// The same for a value, with its kind's own precision; nullopt when the value
// is no number (see to_number).
std::optional<std::string> plain_number_text(const FormValue& value);

// The number a text starts with: blanks, tabs and line feeds are skipped
// wherever they stand; reading stops at the first character that cannot
// continue the number ("." point, an exponent after E or D); no number is 0.
double leading_number(std::string_view text);

// The forms' one reading of a number written the Italian way: every "." of
// the text dropped, the first "," the point, and the leading number taken
// as leading_number does, in DAL's plain notation ("1.234,50 mc" is
// "1234.50", "1,5,7" is "1.5"); empty when the text starts with no number.
// The exact decimals (decimal_number.h) read the same text.
std::string italian_number_text(std::string_view text);
// The same as a double, with every "." of the caller's text made a blank
// and its first "," a "." ("1.234,5" is 1234.5, letters are 0).
double parse_italian_number(std::string& text);

// A value as a number: Empty 0, Boolean -1 or 0, a date its day serial, a
// text in the Italian display form ("1.234,5", blanks around it). nullopt for
// Null and for a text that is no number.
std::optional<double> to_number(const FormValue& value);

// Nearest integer, ties to the even one (2,5 is 2, 3,5 is 4); nullopt beyond
// the 32-bit range or for a value that is not finite.
std::optional<std::int32_t> round_to_long(double value);

// A display text as a date: "dd/mm/yyyy" or "dd/mm/yy" (day and month of one
// or two digits; two-digit years 00-29 are 20xx, 30-99 19xx), optionally a
// blank and "hh:mm" or "hh:mm:ss"; blanks around it are allowed. nullopt for
// anything else and for a day the calendar does not have.
std::optional<FormValue> date_from_display_text(std::string_view text);

}  // namespace brenvox::controls
