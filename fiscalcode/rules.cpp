#include "fiscalcode/rules.h"

#include "fiscalcode/ansi_text.h"

namespace brenvox::nerbal {

namespace {

// Month letters of January .. December.
constexpr std::string_view kMonthLetters = "ABCDEHLMPRST";

bool is_vowel(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }

// Reads the digits at the start of text (after blanks), as the system's
// number reading does with "05" or "5/"; 0 when there are none.
int leading_number(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  int value = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && value < 100000; ++pos) {
    value = value * 10 + (text[pos] - '0');
  }
  return value;
}

std::string_view part(std::string_view text, std::size_t from, std::size_t count) {
  return from < text.size() ? text.substr(from, count) : std::string_view();
}

std::string letter_code(std::string_view text, bool given_name) {
  char consonants[3];
  char vowels[3];
  char fourth = 0;
  int nc = 0;
  int nv = 0;
  // È counts as E, Æ as A and E: an accented letter is the letter it marks.
  for (char c : PlainCapitals(text)) {
    if (c < 'A' || c > 'Z') continue;  // blanks, apostrophes, hyphens, dots, digits
    if (is_vowel(c)) {
      if (nv < 3) vowels[nv] = c;
      ++nv;
    } else {
      if (nc < 3) consonants[nc] = c;
      else if (nc == 3) fourth = c;
      ++nc;
    }
  }
  std::string code;
  if (given_name && nc >= 4) {
    return {consonants[0], consonants[2], fourth};
  }
  for (int i = 0; i < nc && i < 3; ++i) code += consonants[i];
  for (int i = 0; i < nv && i < 3 && code.size() < 3; ++i) code += vowels[i];
  if (!code.empty()) code.resize(3, 'X');
  return code;
}

void append_fitted(std::string& out, std::string_view value, std::size_t width) {
  value = value.substr(0, width);
  out += value;
  out.append(width - value.size(), ' ');
}

void append_two_digits(std::string& out, int value) {
  // Wider values keep all their digits, as a "00" picture would.
  std::string digits = std::to_string(value);
  if (digits.size() < 2) out += '0';
  out += digits;
}

}  // namespace

std::string RemoveSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != ' ') out += c;
  }
  return out;
}

// Blanks are skipped along with every other non-letter, which is what
// removing them first gives.
std::string SurnameCode(std::string_view surname) { return letter_code(surname, false); }
std::string NameCode(std::string_view given_name) { return letter_code(given_name, true); }

std::string BirthCode(std::string_view date, std::string_view sex) {
  int day = leading_number(part(date, 0, 2));
  int month = leading_number(part(date, 3, 2));
  int year = leading_number(part(date, 6, 2));
  if (sex == "F") day += 40;
  std::string code;
  code.reserve(5);
  append_two_digits(code, year % 100);
  code += month >= 1 && month <= 12 ? kMonthLetters[month - 1] : ' ';
  append_two_digits(code, day);
  return code;
}

std::string BuildFiscalCode(std::string_view surname, std::string_view given_name,
                            std::string_view date, std::string_view sex, std::string_view place_code) {
  std::string code;
  code.reserve(16);
  append_fitted(code, SurnameCode(surname), 3);
  append_fitted(code, NameCode(given_name), 3);
  append_fitted(code, BirthCode(date, sex), 5);
  append_fitted(code, place_code, 4);
  code += CheckCharacter(code);
  return code;
}

std::optional<CalendarDate> DecodeBirthDate(std::string_view birth_part, int current_year) {
  int day = leading_number(part(birth_part, 3, 2));
  if (day > 40) day -= 40;
  std::size_t month = birth_part.size() > 2 ? kMonthLetters.find(birth_part[2]) : std::string_view::npos;
  if (month == std::string_view::npos) return std::nullopt;
  int year = ExpandTwoDigitYear(leading_number(part(birth_part, 0, 2)) % 100);
  CalendarDate date{year, int(month) + 1, day};
  if (!IsCalendarDate(date.year, date.month, date.day)) return std::nullopt;
  if (date.year > current_year) {
    date.year -= 100;
    // 29 February of a year whose century is no leap year becomes the 28th.
    if (!IsCalendarDate(date.year, date.month, date.day)) date.day = 28;
  }
  return date;
}

std::string DecodeSex(std::string_view day_part) {
  return leading_number(part(day_part, 0, 2)) > 40 ? "F" : "M";
}

}  // namespace brenvox::nerbal
