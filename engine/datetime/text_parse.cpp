/*
 * Reads dates, times and timestamps from text by following a picture, the counterpart of the
 * formatter. Each public function hands one or two runs of picture and modes to parse, which takes
 * element after element off the text into a ParseState and skips blanks in between. The day of the
 * year, AM or PM and the range checks wait until the text is used up, because the parts they
 * depend on may come later in the picture. The caller's record is written only on success.
 */
#include <algorithm>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/datetime/calendar.h"
#include "engine/datetime/picture.h"
#include "engine/datetime/text.h"

namespace brenvox {
namespace {

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
unsigned char upper_of(char c) { return upper_byte(static_cast<unsigned char>(c)); }

struct ParseState {
  std::string_view text;
  std::size_t pos = 0;
  // Parts the text does not supply keep these values, so a date read without a day is the first of
  // the month.
  DateTimeRecord r{1, 1, 1, 0, 0, 0, 0};
  std::int64_t day_of_year = 0;  // 0: none read
  int am_pm = -1;                // 0 AM, 1 PM
  int current_year = 0;

  void skip_blanks() {
    while (pos < text.size() && is_blank(text[pos])) ++pos;
  }
};

// Leading zeros, then digits, both within window characters of the text.
int read_number(ParseState& st, std::size_t window, std::size_t* taken = nullptr) {
  const std::size_t start = st.pos;
  // Zeros count towards the window, which is what splits text without separators: "05032024" under
  // DDMMYYYY gives 05, 03 and 2024.
  const std::size_t end = std::min(st.text.size(), start + window);
  while (st.pos < end && st.text[st.pos] == '0') ++st.pos;
  int value = 0;
  while (st.pos < end && is_digit(st.text[st.pos])) value = value * 10 + (st.text[st.pos++] - '0');
  if (taken) *taken = st.pos - start;
  return value;
}

void parse_year(ParseState& st, std::size_t window) {
  std::size_t taken;
  // The number of characters decides, not the value: "24" gets a century, "0024" stays the year
  // 24. In 2026, 76 gives (2026 - 76 + 49) / 100 = 19, so 1976, while 75 gives 20, so 2075.
  int y = read_number(st, window, &taken);
  // A year of at most two characters lies within 50 years before and 49
  // years after the current year.
  if (taken <= 2) y = ((st.current_year - y + 49) / 100) * 100 + y;
  st.r.year = static_cast<std::uint16_t>(y);
}

std::uint8_t byte_of(int v) { return static_cast<std::uint8_t>(v); }

// One element or literal character; returns the next picture position.
std::size_t parse_element(const DateTimeSettings& s, std::string_view picture, std::size_t pos,
                          int mode, ParseState& st, int& kind, ErrorCode& code) {
  const std::size_t next = picture_next_element(picture, pos, mode, kind);
  switch (kind) {
    case kLiteral: {
      const char p = picture[pos];
      const char t = st.text[st.pos];
      // Blanks in the picture take nothing from the text, since the caller skips blanks after
      // every element; "5March24" therefore reads like "5 March 24" under "D MMM YY".
      if (is_blank(p)) {
        while (pos < picture.size() && is_blank(picture[pos])) ++pos;
        return pos;
      }
      if (is_blank(t)) return pos;
      if (p != t) code = err::kInvalidDateTimeLiteral;
      ++st.pos;
      return pos + 1;
    }
    case kYear4: parse_year(st, 4); break;
    case kYear2: parse_year(st, 2); break;
    case kMonthName: {
      const int m = datetime_match_name(s.month_names, st.text, st.pos);
      if (m >= 0) st.r.month = byte_of(m + 1);
      break;
    }
    case kMonth2: case kMonth1: st.r.month = byte_of(read_number(st, 2)); break;
    case kDay2: case kDay1: st.r.day = byte_of(read_number(st, 2)); break;
    case kDayName:
      if (s.day_names.size() == 7) {
        // The weekday is only read past: its index is dropped and not compared with the date.
        datetime_match_name(s.day_names, st.text, st.pos);
      } else {
        while (st.pos < st.text.size() && st.text[st.pos] == '0') ++st.pos;
        // Capped while reading, so that a long row of digits cannot overflow.
        std::int64_t n = 0;
        while (st.pos < st.text.size() && is_digit(st.text[st.pos]))
          n = std::min<std::int64_t>(n * 10 + (st.text[st.pos++] - '0'), 1000000);
        // 0 already means that no number was read, so a day number of zero is kept as -1, which
        // parse refuses.
        st.day_of_year = n == 0 ? -1 : n;
      }
      break;
    case kHour2: case kHour1: st.r.hour = byte_of(read_number(st, 2)); break;
    case kMinute2: case kMinute1: st.r.minute = byte_of(read_number(st, 2)); break;
    case kSecond2: case kSecond1: st.r.second = byte_of(read_number(st, 2)); break;
    case kHundredths:
      st.r.hundredths = byte_of(read_number(st, 2));
      while (st.pos < st.text.size() && is_digit(st.text[st.pos])) ++st.pos;
      break;
    case kTenths: st.r.hundredths = byte_of(read_number(st, 1) * 10); break;
    case kAmPmUpper: case kAmPmLower: {
      const int i = datetime_match_name(s.am_pm_names, st.text, st.pos);
      if (i >= 0) st.am_pm = i;
      break;
    }
    case kDotsUpper: case kDotsLower: {
      const unsigned char letter = upper_of(st.text[st.pos]);
      if (letter != 'A' && letter != 'P') break;
      const std::string_view rest = st.text.substr(st.pos + 1);
      if (!rest.empty() && upper_of(rest[0]) == 'M') {
        st.pos += 2;
      } else if (rest.size() >= 3 && rest[0] == '.' && upper_of(rest[1]) == 'M' && rest[2] == '.') {
        st.pos += 4;
      } else {
        code = err::kInvalidDateTimeLiteral;
        break;
      }
      st.am_pm = letter == 'P' ? 1 : 0;
      break;
    }
  }
  return next;
}

struct PictureRun {
  std::string_view picture;
  PictureModes modes;
};

ErrorCode parse(const DateTimeSettings& s, std::string_view raw, std::span<PictureRun> runs,
          bool want_date, bool want_time, DateTimeRecord& out) {
  ParseState st;
  const std::size_t zero = raw.find('\0');
  st.text = raw.substr(0, zero);
  st.current_year = clock_ms().year;
  if (zero != std::string_view::npos &&
      raw.find_first_not_of('\0', zero) != std::string_view::npos)
    return err::kInvalidDateTimeLiteral;
  st.skip_blanks();
  for (PictureRun& run : runs) {
    std::size_t pos = 0;
    // Text that ends early is no error, so a date alone satisfies a date and a time picture
    // together. Text left over goes on to the next run and is refused only after the last.
    while (pos < run.picture.size() && st.pos < st.text.size()) {
      int kind;
      ErrorCode code = 0;
      pos = parse_element(s, run.picture, pos, run.modes.mode_at(run.picture[pos]), st, kind, code);
      if (code != 0) return code;
      run.modes.after(kind);
      st.skip_blanks();
    }
  }
  if (st.pos < st.text.size()) return err::kInvalidDateTimeLiteral;
  // Waits for the end of the loop because the year may follow the number, as in "DDD YYYY".
  // Counting on from January 1 turns day 60 of 2023 into March 1; a number too large for the year
  // shows by the year having changed.
  if (st.day_of_year != 0) {
    const int year = st.r.year;
    DateTimeRecord d{st.r.year, 1, 1};
    date_plus_days(d, st.day_of_year - 1);
    if (st.day_of_year < 0 || d.year != year) return err::kInvalidDateTimeLiteral;
    st.r.month = d.month;
    st.r.day = d.day;
  }
  if (want_date && !date_is_valid(st.r)) return err::kInvalidDateTimeLiteral;
  if (want_time) {
    // Without AM or PM in the text the hour counts as a 24-hour one: "13:07" under "HH:MM AM"
    // stays 13:07. Otherwise 12 must become 0 before PM adds 12, so 12 AM is 0 and 12 PM is 12.
    if (st.am_pm >= 0) {
      if (st.r.hour < 1 || st.r.hour > 12) return err::kInvalidDateTimeLiteral;
      st.r.hour = byte_of(st.r.hour % 12 + (st.am_pm == 1 ? 12 : 0));
    }
    if (!time_is_valid(st.r)) return err::kInvalidDateTimeLiteral;
  }
  out = st.r;
  // A half not asked for still holds its starting values, such as 1 for the month, and is cleared.
  if (!want_date) out.year = out.month = out.day = 0;
  if (!want_time) out.hour = out.minute = out.second = out.hundredths = 0;
  return 0;
}

}  // namespace

int datetime_match_name(std::span<const std::string> names, std::string_view text,
                        std::size_t& pos) {
  int best = -1;
  std::size_t best_length = 0;
  // The index is found anew at each length: for "May" it is March after one and two letters and
  // May after three. A length that fits no name ends the search, as a longer one cannot fit
  // either.
  for (std::size_t n = 1; pos + n <= text.size(); ++n) {
    const std::string_view candidate = text.substr(pos, n);
    const auto begins = [&](const std::string& name) {
      if (name.size() < n) return false;
      for (std::size_t i = 0; i < n; ++i)
        if (upper_of(name[i]) != upper_of(candidate[i])) return false;
      return true;
    };
    const auto it = std::find_if(names.begin(), names.end(), begins);
    if (it == names.end()) break;
    best = static_cast<int>(it - names.begin());
    best_length = n;
  }
  pos += best_length;
  return best;
}

ErrorCode date_parse_text(const DateTimeSettings& s, std::string_view text, DateTimeRecord& out) {
  PictureRun runs[] = {{s.date_picture, PictureModes(kModeDate)}};
  return parse(s, text, runs, true, false, out);
}

ErrorCode time_parse_text(const DateTimeSettings& s, std::string_view text, DateTimeRecord& out) {
  PictureRun runs[] = {{s.time_picture, PictureModes(kModeTime)}};
  return parse(s, text, runs, false, true, out);
}

ErrorCode timestamp_parse_text(const DateTimeSettings& s, std::string_view text, DateTimeRecord& out) {
  if (s.timestamp_picture) {
    PictureRun runs[] = {
        {*s.timestamp_picture, PictureModes::for_timestamp(s.timestamp_letter_case)}};
    return parse(s, text, runs, true, true, out);
  }
  // Each run has modes of its own, so that MM can be the month in the first and the minutes in the
  // second.
  PictureRun runs[] = {{s.date_picture, PictureModes(kModeDate)},
                       {s.time_picture, PictureModes(kModeTime)}};
  return parse(s, text, runs, true, true, out);
}

}  // namespace brenvox
