// Output formats of a session: justification and fill of fixed-width text,
// hexadecimal bytes, boolean digits, month/day/AM-PM names, the date, time and
// timestamp pictures and the decimal and money pictures. While a session
// runs, the running copy of its block is what every conversion reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brenvox {

struct NumberFormat {
  char thousands = ',';     // 0: none
  char point = '.';
  char fraction_fill = '0';  // written once when the fraction is zero; 0: none
  char fraction_pad = 0;     // pads the fraction to the full scale; 0: none
  std::uint32_t flags = kIntegerDigit | kPointAlways;

  static constexpr std::uint32_t kIntegerDigit = 1;  // at least one integer digit
  static constexpr std::uint32_t kPointAlways = 4;   // the point is always written
};

struct MoneyFormat {
  char currency[8] = {'$', ' ', 0};
  std::uint32_t flags = kCurrencyFirst | kMinusSign | kParensEncloseCurrency;
  NumberFormat number;

  static constexpr std::uint32_t kCurrencyFirst = 1;
  static constexpr std::uint32_t kMinusSign = 2;  // clear: negative in parentheses
  static constexpr std::uint32_t kParensEncloseCurrency = 4;
};

// Counts over the elements of a date, time or timestamp picture (filled by
// the date picture code): name elements of each kind and fixed characters.
struct PictureMeasure {
  std::uint16_t month_names = 0;
  std::uint16_t day_names = 0;
  std::uint16_t am_pm = 0;
  std::uint16_t fixed = 0;
};

// What the date and time rules read: names and pictures.
struct DateTimeSettings {
  std::array<std::string, 12> month_names;
  std::vector<std::string> day_names;  // seven names, Monday first, or none
  std::array<std::string, 2> am_pm_names;
  std::string date_picture;
  std::string time_picture;
  std::optional<std::string> timestamp_picture;  // none: date, a blank, time
  bool timestamp_letter_case = false;  // M of a timestamp picture: upper month, lower minute
};

struct FormatParameterBlock {
  std::uint8_t justify_numbers_left = 0;
  std::uint8_t justify_dates_left = 1;
  std::uint8_t justify_text_left = 1;
  std::uint8_t fill_char = ' ';
  std::uint8_t binary_as_hex = 0;
  std::uint32_t boolean_flags = 0;  // bit 0: booleans as the digits 1 and 0

  DateTimeSettings dates;
  std::uint16_t month_name_width = 0;
  std::uint16_t day_name_width = 0;
  std::uint16_t am_pm_width = 0;
  std::uint16_t base_year = 1900;
  PictureMeasure date_measure;
  std::uint8_t time_has_am_pm = 0;
  PictureMeasure time_measure;
  std::uint8_t timestamp_has_am_pm = 0;
  PictureMeasure timestamp_measure;

  NumberFormat number;
  MoneyFormat money;
};

// Built-in defaults of the pictures and name lists.
constexpr const char* kDefaultMonthNames =
    "January+February+March+April+May+June+July+August+September+October+November+December";
constexpr const char* kDefaultDayNames = "Monday+Tuesday+Wednesday+Thursday+Friday+Saturday+Sunday";
constexpr const char* kDefaultDatePicture = "MM/DD/YYYY";
constexpr const char* kDefaultAmPmNames = "AM+PM";
constexpr const char* kDefaultTimePicture = "HH:MM:SS.hu";
constexpr const char* kDefaultTimestampPicture = "MM/DD/YYYY HH:MM:SS.hu";
constexpr const char* kDefaultNumberPicture = "9,999.9";
constexpr const char* kDefaultMoneyPicture = "$ 9,999.9";

// The first four bytes (0, 1, 1, blank), base year 1900, the AM/PM and
// letter-case flags cleared; the name lists and the number and money
// formats from the built-in texts. The date, time and timestamp pictures'
// texts are stored; their measures and the has-AM/PM flags belong to the
// date picture setters (engine/datetime/settings.h).
void format_params_defaults(FormatParameterBlock& block);

// The running copy that conversions read (one per engine thread).
FormatParameterBlock& running_format();
void set_running_format(const FormatParameterBlock& block);

// Name lists separated by "+": exactly 12, 7 or 2 non-empty names. Return 1
// and fill the names and width, or 0 leaving the block unchanged.
int month_names_parse(FormatParameterBlock& block, const char* text);
int day_names_parse(FormatParameterBlock& block, const char* text);
int am_pm_names_parse(FormatParameterBlock& block, const char* text);

// Pictures: return the position after the picture, or null when malformed.
// remaining is the text length in, the length after the picture out.
const char* number_picture_parse(NumberFormat& out, std::size_t& remaining, const char* text);
const char* money_picture_parse(MoneyFormat& out, std::size_t& remaining, const char* text);
const char* currency_text_parse(char out[8], std::size_t& remaining, const char* text);

// The whole-text setters behind $decfmt and $moneyfmt: at least 6
// characters and a complete parse; 1 when the format was replaced.
int decimal_format_set(NumberFormat& out, const char* text);
int money_format_set(MoneyFormat& out, const char* text);

}  // namespace brenvox
