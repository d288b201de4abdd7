/*
 * Writes dates, times and timestamps as text by walking a picture element by element into a
 * bounded buffer. The time and timestamp functions first turn the hour into its 12-hour form if
 * the picture shows AM or PM. The walk asks for the mode at each position and reports each element
 * back, so that the modes can follow the picture. The first piece that does not fit stops the walk
 * and the output is emptied; the string versions then try again with a larger buffer.
 */
#include "engine/datetime/text.h"

#include <vector>

#include "engine/base/names.h"
#include "engine/datetime/calendar.h"
#include "engine/datetime/picture.h"

namespace brenvox {
namespace {

// All or nothing: a text that does not fit leaves out unchanged. The subtraction cannot wrap as
// long as length stays within capacity. No closing zero is written, so only length tells where the
// text ends.
bool put(TextOut& out, std::string_view text) {
  if (out.capacity - out.length < text.size()) return false;
  for (char c : text) out.data[out.length++] = c;
  return true;
}

// width 0: no leading zeros.
bool put_number(TextOut& out, int value, std::size_t width) {
  // width is a minimum and nothing is cut off: 5 gives "05" at width 2 and "5" at width 0. Callers
  // that need a fixed number of digits reduce the value first, as with the year modulo 100.
  const std::string digits = std::to_string(value);
  if (digits.size() < width && !put(out, std::string(width - digits.size(), '0'))) return false;
  return put(out, digits);
}

std::string upper_text(std::string_view name) {
  std::string s(name);
  for (char& c : s) c = static_cast<char>(upper_byte(static_cast<unsigned char>(c)));
  return s;
}

std::string lower_ascii(std::string_view name) {
  std::string s(name);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool format_picture(const DateTimeSettings& s, std::string_view picture, PictureModes modes,
                    const FormatValue& v, TextOut& out) {
  std::size_t pos = 0;
  while (pos < picture.size()) {
    const int mode = modes.mode_at(picture[pos]);
    int kind;
    // modes.after needs the element's kind, which the formatter below does not return, so the
    // picture is read twice. Both readings must use the same mode, or the modes would follow a
    // different element from the one written.
    picture_next_element(picture, pos, mode, kind);
    const auto next = datetime_format_element(s, picture, pos, mode, v, out);
    if (!next) return false;
    modes.after(kind);
    pos = *next;
  }
  return true;
}

ErrorCode finish(bool ok, TextOut& out) {
  if (ok) return 0;
  // Elements from before the overflow are already in the buffer; a length of 0 keeps them from
  // passing for a result.
  out.length = 0;
  return err::kSizeOverflowInConversion;
}

FormatValue prepare(const DateTimeRecord& r, bool twelve) {
  return twelve ? twelve_hour(r) : FormatValue{r, false};
}

std::string unlimited(ErrorCode (*format)(const DateTimeSettings&, const DateTimeRecord&, TextOut&),
                      const DateTimeSettings& s, const DateTimeRecord& r) {
  // Ends only because the format functions fail for no other reason than lack of room; one that
  // returned another error would keep this loop running.
  for (std::size_t size = 256;; size *= 2) {
    std::vector<char> buffer(size);
    TextOut out{buffer.data(), buffer.size()};
    if (format(s, r, out) == 0) return std::string(buffer.data(), out.length);
  }
}

}  // namespace

FormatValue twelve_hour(const DateTimeRecord& r) {
  // The remainder by 24 puts hour 24 into the AM half, and a remainder of 0 by 12 shows as 12, so
  // 0 and 24 both give 12 AM, while 23 gives 11 PM.
  FormatValue v{r, (r.hour % 24) >= 12};
  const int h = r.hour % 12;
  v.value.hour = static_cast<std::uint8_t>(h == 0 ? 12 : h);
  return v;
}

std::optional<std::size_t> datetime_format_element(const DateTimeSettings& s,
                                                   std::string_view picture, std::size_t pos,
                                                   int mode, const FormatValue& fv,
                                                   TextOut& out) {
  int kind;
  const std::size_t next = picture_next_element(picture, pos, mode, kind);
  const DateTimeRecord& r = fv.value;
  bool ok = true;
  switch (kind) {
    case kLiteral:
      ok = put(out, picture.substr(pos, 1));
      return ok ? std::optional(pos + 1) : std::nullopt;
    case kYear4: ok = put_number(out, r.year % 10000, 4); break;
    case kYear2: ok = put_number(out, r.year % 100, 2); break;
    case kMonthName:
      // Guards the index month - 1: a record from time_parse_text has month 0 and shows "?" here.
      ok = put(out, r.month >= 1 && r.month <= 12 ? std::string_view(s.month_names[r.month - 1])
                                                 : std::string_view("?"));
      break;
    case kMonth2: ok = put_number(out, r.month, 2); break;
    case kMonth1: ok = put_number(out, r.month, 0); break;
    case kDayName:
      // date_weekday counts from 1, hence the - 1. Without exactly seven names the element is the
      // day of the year in three digits: March 1, 2023 gives 060.
      ok = s.day_names.size() == 7 ? put(out, s.day_names[date_weekday(r) - 1])
                                   : put_number(out, date_day_of_year(r), 3);
      break;
    case kDay2: ok = put_number(out, r.day, 2); break;
    case kDay1: ok = put_number(out, r.day, 0); break;
    case kHour2: ok = put_number(out, r.hour, 2); break;
    case kHour1: ok = put_number(out, r.hour, 0); break;
    case kMinute2: ok = put_number(out, r.minute, 2); break;
    case kMinute1: ok = put_number(out, r.minute, 0); break;
    case kSecond2: ok = put_number(out, r.second, 2); break;
    case kSecond1: ok = put_number(out, r.second, 0); break;
    case kHundredths: ok = put_number(out, r.hundredths, 2); break;
    case kTenths: ok = put_number(out, r.hundredths / 10 % 10, 1); break;
    case kAmPmUpper: ok = put(out, upper_text(s.am_pm_names[fv.pm ? 1 : 0])); break;
    case kAmPmLower: ok = put(out, lower_ascii(s.am_pm_names[fv.pm ? 1 : 0])); break;
    case kDotsUpper: ok = put(out, fv.pm ? "P.M." : "A.M."); break;
    case kDotsLower: ok = put(out, fv.pm ? "p.m." : "a.m."); break;
  }
  return ok ? std::optional(next) : std::nullopt;
}

ErrorCode date_format(const DateTimeSettings& s, const DateTimeRecord& r, TextOut& out) {
  out.length = 0;
  return finish(format_picture(s, s.date_picture, PictureModes(kModeDate), {r, false}, out), out);
}

ErrorCode time_format(const DateTimeSettings& s, const DateTimeRecord& r, TextOut& out) {
  out.length = 0;
  const FormatValue v = prepare(r, picture_has_am_pm(s.time_picture, kModeTime));
  return finish(format_picture(s, s.time_picture, PictureModes(kModeTime), v, out), out);
}

ErrorCode timestamp_format(const DateTimeSettings& s, const DateTimeRecord& r, TextOut& out) {
  out.length = 0;
  if (s.timestamp_picture) {
    const PictureModes modes = PictureModes::for_timestamp(s.timestamp_letter_case);
    const FormatValue v = prepare(r, picture_has_am_pm(*s.timestamp_picture, modes.fixed_mode()));
    return finish(format_picture(s, *s.timestamp_picture, modes, v, out), out);
  }
  bool ok = format_picture(s, s.date_picture, PictureModes(kModeDate), {r, false}, out);
  if (ok && !s.time_picture.empty()) {
    // The blank only separates: an empty date part gets no blank after it, and an empty time
    // picture adds nothing at all.
    if (out.length > 0) ok = put(out, " ");
    const FormatValue v = prepare(r, picture_has_am_pm(s.time_picture, kModeTime));
    ok = ok && format_picture(s, s.time_picture, PictureModes(kModeTime), v, out);
  }
  return finish(ok, out);
}

std::string date_text(const DateTimeSettings& s, const DateTimeRecord& r) {
  return unlimited(date_format, s, r);
}
std::string time_text(const DateTimeSettings& s, const DateTimeRecord& r) {
  return unlimited(time_format, s, r);
}
std::string timestamp_text(const DateTimeSettings& s, const DateTimeRecord& r) {
  return unlimited(timestamp_format, s, r);
}

}  // namespace brenvox
