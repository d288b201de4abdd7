#include "controls/inputfield/field_rules.h"

#include <cmath>

#include "controls/inputfield/field_properties.h"
#include "controls/inputfield/number_text.h"
#include "controls/common/fiscal_check_characters.h"

namespace brenvox::fendrix {

using controls::DateParts;
using controls::FormValue;

namespace {

// Days of 400 Gregorian years: the calendar repeats after them.
constexpr double kDaysOf400Years = 146097;

// Characters `from` (counted from 1) to `from + n - 1` of a text, cut at its end.
std::string_view part(std::string_view text, std::size_t from, std::size_t n) {
  return from - 1 >= text.size() ? std::string_view() : text.substr(from - 1, n);
}

int number_at(std::string_view text, std::size_t from, std::size_t n) { return leading_int(part(text, from, n)); }

// The year of a date text, characters 5-8; a year typed with two digits
// ("010126") is of the century window around this year.
int year_at(std::string_view text, int this_year) {
  const int year = number_at(text, 5, 4);
  const std::string_view written = part(text, 5, 4);
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return written.size() == 2 && digit(written[0]) && digit(written[1]) ? full_year(year, this_year) : year;
}

// The date-time a canonical text of that kind names; nothing when it names none.
std::optional<FormValue> moment_of(int tipo, std::string_view input, int this_year) {
  DateParts p;
  switch (tipo) {
    case kind::kDate:
    case kind::kTimestamp:
      p.day = number_at(input, 1, 2);
      p.month = number_at(input, 3, 2);
      p.year = year_at(input, this_year);
      if (tipo == kind::kTimestamp) {
        p.hour = number_at(input, 9, 2);
        p.minute = number_at(input, 11, 2);
      }
      return date_value(p);
    case kind::kTimeHhmm:
    case kind::kTimeHhmmss:
      p.hour = number_at(input, 1, 2);
      p.minute = number_at(input, 3, 2);
      if (tipo == kind::kTimeHhmmss) p.second = number_at(input, 5, 2);
      return FormValue::date(p);
    default:
      return std::nullopt;
  }
}

// year x 10000 + month x 100 + day, a two-digit year read as a typed one.
long date_key(std::string_view text, int this_year) {
  const int day = number_at(text, 1, 2);
  const int month = number_at(text, 3, 2);
  return long(year_at(text, this_year)) * 10000 + month * 100 + day;
}

}  // namespace

std::string failure_message(int code, int tipo) {
  switch (code) {
    case failure::kMandatory: return "Campo obbligatorio";
    case failure::kDateOrTime:
      return tipo == kind::kTimeHhmm || tipo == kind::kTimeHhmmss ? "Ora non valida" : "Data non valida";
    case failure::kVatNumber: return "Partita Iva non valida";
    case failure::kFiscalCode: return "Codice Fiscale non valido";
    case failure::kRange: return "Valore non accettabile";
    default: return "";
  }
}

int full_year(int two_digits, int this_year) {
  const int year = this_year - this_year % 100 + two_digits;
  if (year > this_year + kYearsAhead) return year - 100;
  if (year <= this_year + kYearsAhead - 100) return year + 100;
  return year;
}

std::optional<FormValue> date_value(const DateParts& parts) {
  if (parts.year >= 100) return FormValue::date(parts);
  if (parts.year < 1) return std::nullopt;
  // The value type counts from year 100; the same day 400 years on has the
  // same place in the calendar.
  DateParts later = parts;
  later.year += 400;
  const auto shifted = FormValue::date(later);
  if (!shifted) return std::nullopt;
  const double serial = shifted->as_date_serial();
  const double day = std::trunc(serial) - kDaysOf400Years;
  const double time = std::fabs(serial - std::trunc(serial));
  // Before the epoch the time of day is subtracted from the day number.
  return FormValue::date_serial(day - time);
}

InputReading read_input(int tipo, std::string_view input, int this_year) {
  switch (tipo) {
    case kind::kNone:
    case kind::kText:
      return {failure::kNone, FormValue::text(std::string(input))};
    case kind::kNumber: {
      // Nothing typed is no number: an empty field must not turn into 0.
      if (input.empty()) return {};
      std::string dotted(input);
      for (char& c : dotted) {
        if (c == ',') c = '.';
      }
      return {failure::kNone, FormValue::real(leading_double(dotted))};
    }
    case kind::kFiscalCode:
    case kind::kVatNumber:
      if (!input.empty() && !check_digit_ok(tipo, input)) {
        return {tipo == kind::kFiscalCode ? failure::kFiscalCode : failure::kVatNumber, {}};
      }
      return {failure::kNone, FormValue::text(std::string(input))};
    case kind::kDate:
    case kind::kTimestamp:
    case kind::kTimeHhmm:
    case kind::kTimeHhmmss: {
      if (input.empty()) return {};
      auto moment = moment_of(tipo, input, this_year);
      if (!moment) return {failure::kDateOrTime, {}};
      return {failure::kNone, *moment};
    }
    default:
      return {};
  }
}

bool check_digit_ok(int tipo, std::string_view text) {
  if (tipo == kind::kFiscalCode) return fiscal::IsWellFormedFiscalCode(text);
  if (tipo == kind::kVatNumber) return fiscal::IsValidVatNumber(text);
  return false;
}

bool in_range(int tipo, std::string_view input, std::string_view low, std::string_view high, int this_year) {
  switch (tipo) {
    case kind::kText: return low <= input && input <= high;  // byte by byte, as unsigned bytes
    case kind::kDate:
    case kind::kTimestamp: {
      const long key = date_key(input, this_year);
      return date_key(low, this_year) <= key && key <= date_key(high, this_year);
    }
    case kind::kNumber: {
      // The C reading, where a "," ends the number.
      const double value = leading_double(input);
      return leading_double(low) <= value && value <= leading_double(high);
    }
    default: return false;
  }
}

bool range_accepts(int tipo, std::string_view range, std::string_view input, int this_year) {
  // A text comes from its column padded to the column's width: an empty
  // flag is a blank, "S" of two characters is "S ".
  if (tipo == kind::kText) input = input.substr(0, input.find_last_not_of(' ') + 1);
  if (input.empty() || range.empty()) return true;
  while (!range.empty()) {
    const std::size_t end = range.find(';');
    const std::string_view item = range.substr(0, end);
    range = end == std::string_view::npos ? std::string_view() : range.substr(end + 1);
    const std::size_t colon = item.find(':');
    const std::string_view low = item.substr(0, colon);
    const std::string_view high = colon == std::string_view::npos ? item : item.substr(colon + 1);
    if (in_range(tipo, input, low, high, this_year)) return true;
  }
  return false;
}

}  // namespace brenvox::fendrix
