// The ISO text of dates and times, written and read.
#include "dataserver/store/iso_datetime.h"

#include <charconv>
#include <cstdio>

namespace dataserver {
namespace {

// Writes dates and times as fixed-width ISO text and reads them back by character position. The
// writers pad each field with zeros, and the parsers count on that: they test the separators at
// set offsets and let number_at read the digits between them. The timestamp functions are built
// from the date and time ones, joined by one space.
bool number_at(std::string_view t, std::size_t at, std::size_t n, int* out) {
  if (at + n > t.size()) return false;
  auto [end, ec] = std::from_chars(t.data() + at, t.data() + at + n, *out);
  // A partial read is refused: from_chars stops at the x of "1x", short of the field's end.
  return ec == std::errc() && end == t.data() + at + n;
}

}  // namespace

std::string iso_date(const brenvox::DateTimeRecord& r) {
  char text[16];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", r.year, r.month, r.day);
  return text;
}

std::string iso_time(const brenvox::DateTimeRecord& r) {
  char text[16];
  // Five hundredths are written as ".05", since ".5" would be read back as fifty.
  if (r.hundredths) std::snprintf(text, sizeof text, "%02u:%02u:%02u.%02u", r.hour, r.minute, r.second, r.hundredths);
  else std::snprintf(text, sizeof text, "%02u:%02u:%02u", r.hour, r.minute, r.second);
  return text;
}

std::string iso_timestamp(const brenvox::DateTimeRecord& r) { return iso_date(r) + " " + iso_time(r); }

bool parse_iso_date(std::string_view t, brenvox::DateTimeRecord* r) {
  int y, m, d;
  if (t.size() < 10 || t[4] != '-' || t[7] != '-' || !number_at(t, 0, 4, &y) || !number_at(t, 5, 2, &m) ||
      !number_at(t, 8, 2, &d) || m < 1 || m > 12 || d < 1 || d > 31)
    return false;
  r->year = static_cast<std::uint16_t>(y);
  r->month = static_cast<std::uint8_t>(m);
  r->day = static_cast<std::uint8_t>(d);
  return true;
}

bool parse_iso_time(std::string_view t, brenvox::DateTimeRecord* r) {
  int h, m, s, c = 0;
  if (t.size() < 8 || t[2] != ':' || t[5] != ':' || !number_at(t, 0, 2, &h) || !number_at(t, 3, 2, &m) ||
      !number_at(t, 6, 2, &s) || h > 24 || m > 59 || s > 59)
    return false;
  if (t.size() > 8) {
    // PostgreSQL drops a fraction's trailing zeros ("13:05:00.5") and may
    // give digits past the hundredths, which are not kept.
    std::string hundredths(t.substr(9, 2));
    // A single fraction digit counts tenths, so "5" is filled to "50"; an empty fraction is
    // refused below by the size test.
    hundredths.resize(2, '0');
    if (t[8] != '.' || t.size() == 9 || !number_at(hundredths, 0, 2, &c) ||
        t.find_first_not_of("0123456789", 9) != std::string_view::npos)
      return false;
  }
  // Hour 24 passed the range test above only for 24:00:00, so 24:00:01 is refused here.
  if (h == 24 && (m != 0 || s != 0 || c != 0)) return false;
  r->hour = static_cast<std::uint8_t>(h);
  r->minute = static_cast<std::uint8_t>(m);
  r->second = static_cast<std::uint8_t>(s);
  r->hundredths = static_cast<std::uint8_t>(c);
  return true;
}

// The shortest timestamp has 19 characters: ten of date, a space and eight of time. The date is
// stored before the time is read, so r is meaningful only when the result is true.
bool parse_iso_timestamp(std::string_view t, brenvox::DateTimeRecord* r) {
  // The end of a day is a time's alone.
  return t.size() >= 19 && t[10] == ' ' && parse_iso_date(t.substr(0, 10), r) && parse_iso_time(t.substr(11), r) &&
         r->hour < 24;
}

}  // namespace dataserver
