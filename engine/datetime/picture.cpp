/*
 * Splits date and time pictures into elements and works out how wide the resulting text is. Both
 * scanning loops take the same steps: ask PictureModes for the mode at the current character, let
 * picture_next_element classify it, then report the kind back through after, since in context mode
 * an M element changes how the next M is read. Widths follow from the counts, with names
 * multiplied by the longest name in the settings.
 */
#include "engine/datetime/picture.h"

#include <algorithm>

#include "engine/base/names.h"

namespace brenvox {
namespace {

// Gives 0 past the end, so look-ahead such as pos + 3 needs no bounds check and a run of letters
// stops at the end of the picture.
unsigned char up(std::string_view p, std::size_t i) {
  return i < p.size() ? upper_byte(static_cast<unsigned char>(p[i])) : 0;
}

// Counts without regard to case. The character at pos must not be a zero byte or past the end,
// because 0 would go on matching the 0 that up returns there.
std::size_t run_length(std::string_view p, std::size_t pos) {
  std::size_t n = 1;
  while (up(p, pos + n) == up(p, pos)) ++n;
  return n;
}

// Modes 7 and 11 carry both the date and the time bit, so the two single-bit tests come first and
// let them through to the comparisons.
bool m_means_month(int mode, char c) {
  if (!(mode & kModeTime)) return true;
  if (!(mode & kModeDate)) return false;
  if (mode == kModeDateContext) return true;
  if (mode == kModeTimeContext) return false;
  return c == 'M';
}

}  // namespace

std::size_t picture_next_element(std::string_view p, std::size_t pos, int mode, int& kind) {
  // Set first, so that each plain return of pos below already reports a literal.
  kind = kLiteral;
  if (pos >= p.size()) return pos;
  const bool date = mode & kModeDate;
  const bool time = mode & kModeTime;
  const char c = p[pos];
  const unsigned char u = up(p, pos);
  // Y and D runs of a length that is no element are literal throughout.
  const bool inside_run = pos > 0 && up(p, pos - 1) == u;
  auto take = [&](int k, std::size_t n) {
    kind = k;
    return pos + n;
  };
  switch (u) {
    case 'Y':
      // For YYY the first Y sees a run of three and is literal; without the inside_run test the
      // second Y would then see YY and become a two-digit year.
      if (!date || inside_run) return pos;
      switch (run_length(p, pos)) {
        case 4: return take(kYear4, 4);
        case 2: return take(kYear2, 2);
        default: return pos;
      }
    case 'D':
      if (!date || inside_run) return pos;
      switch (run_length(p, pos)) {
        case 3: return take(kDayName, 3);
        case 2: return take(kDay2, 2);
        case 1: return take(kDay1, 1);
        default: return pos;
      }
    case 'M': {
      const std::size_t n = run_length(p, pos);
      // Unlike Y and D, a long M run is cut into pieces: MMMM in mode 1 is a month name followed
      // by a one-letter month.
      if (date && n >= 3) return take(kMonthName, 3);
      if (m_means_month(mode, c)) return n >= 2 ? take(kMonth2, 2) : take(kMonth1, 1);
      return n >= 2 ? take(kMinute2, 2) : take(kMinute1, 1);
    }
    case 'H':
      if (!time) return pos;
      if (up(p, pos + 1) == 'H') return take(kHour2, 2);
      if (up(p, pos + 1) == 'U') return take(kHundredths, 2);
      return take(kHour1, 1);
    case 'S':
      if (!time) return pos;
      return up(p, pos + 1) == 'S' ? take(kSecond2, 2) : take(kSecond1, 1);
    case 'T':
      return time ? take(kTenths, 1) : pos;
    case 'A':
    case 'P':
    case 'X': {
      if (!time) return pos;
      // The case of the first letter alone picks the upper or lower form, so "Am" counts as upper.
      const bool upper = c >= 'A' && c <= 'Z';
      if (up(p, pos + 1) == 'M') return take(upper ? kAmPmUpper : kAmPmLower, 2);
      if (up(p, pos + 1) == '.' && up(p, pos + 2) == 'M' && up(p, pos + 3) == '.')
        return take(upper ? kDotsUpper : kDotsLower, 4);
      return pos;
    }
    default:
      return pos;
  }
}

int PictureModes::mode_at(char c) {
  if (fixed_ != 0) return fixed_;
  if (context_ == 0) {
    // The first of these letters fixes the context even if it turns out to be a literal. Other
    // characters get a date mode for this one call and leave the context undecided.
    switch (upper_byte(static_cast<unsigned char>(c))) {
      case 'A': case 'H': case 'P': case 'S': case 'T': case 'X':
        context_ = kModeTimeContext;
        break;
      case 'D': case 'M': case 'Y':
        context_ = kModeDateContext;
        break;
      default:
        return kModeDateContext;
    }
  }
  return context_;
}

// In "HH:MM YYYY-MM" the H sets the time context, the first MM is the minute and flips to date,
// and the second MM is therefore the month.
void PictureModes::after(int kind) {
  if (fixed_ != 0) return;
  // A month name can turn up in time context. Setting the date context first makes the flip below
  // end in time context, so an M after it is a minute.
  if (kind == kMonthName) context_ = kModeDateContext;
  if (kind == kMonthName || kind == kMonth2 || kind == kMonth1 || kind == kMinute2 ||
      kind == kMinute1)
    context_ = context_ == kModeDateContext ? kModeTimeContext : kModeDateContext;
}

PictureMeasure picture_measure(const DateTimeSettings& s, std::string_view p, int fixed_mode) {
  PictureMeasure m;
  PictureModes modes(fixed_mode);
  std::size_t pos = 0;
  while (pos < p.size()) {
    int kind;
    const std::size_t next = picture_next_element(p, pos, modes.mode_at(p[pos]), kind);
    modes.after(kind);
    // A literal comes back with next equal to pos; without the step of one the loop would never
    // end.
    pos = kind == kLiteral ? pos + 1 : next;
    switch (kind) {
      case kMonthName: ++m.month_names; break;
      case kDayName:
        // Without day names DDD is the day of the year, which takes three digits.
        if (s.day_names.empty()) {
          m.fixed += 3;
        } else {
          ++m.day_names;
        }
        break;
      case kAmPmUpper: case kAmPmLower: ++m.am_pm; break;
      case kYear4: case kDotsUpper: case kDotsLower: m.fixed += 4; break;
      case kTenths: case kLiteral: m.fixed += 1; break;
      // One-letter elements such as D or H also count two, since their values can reach two
      // digits. "MM/DD/YYYY" gives 2 + 1 + 2 + 1 + 4 = 10.
      default: m.fixed += 2; break;
    }
  }
  return m;
}

bool picture_has_am_pm(std::string_view p, int fixed_mode) {
  PictureModes modes(fixed_mode);
  std::size_t pos = 0;
  while (pos < p.size()) {
    int kind;
    const std::size_t next = picture_next_element(p, pos, modes.mode_at(p[pos]), kind);
    modes.after(kind);
    // Depends on the four AM/PM kinds staying adjacent in ElementKind, 19 to 22.
    if (kind >= kAmPmUpper && kind <= kDotsLower) return true;
    pos = kind == kLiteral ? pos + 1 : next;
  }
  return false;
}

namespace {

// An empty list gives 0.
int longest(const auto& names) {
  std::size_t w = 0;
  for (const auto& n : names) w = std::max(w, n.size());
  return static_cast<int>(w);
}

int measured_width(const DateTimeSettings& s, std::string_view picture, int fixed_mode) {
  const PictureMeasure m = picture_measure(s, picture, fixed_mode);
  return m.month_names * longest(s.month_names) + m.day_names * longest(s.day_names) +
         m.am_pm * longest(s.am_pm_names) + m.fixed;
}

}  // namespace

int datetime_display_width(const DateTimeSettings& s, int storage_code) {
  switch (storage_code) {
    case 8: return measured_width(s, s.time_picture, kModeTime);
    case 9: return measured_width(s, s.date_picture, kModeDate);
    case 10:
      if (s.timestamp_picture)
        return measured_width(s, *s.timestamp_picture,
                              s.timestamp_letter_case ? kModeByCase : 0);
      // With no timestamp picture the text is the date, one separator and the time: 10 + 1 + 11 =
      // 22 for a ten-character date and an eleven-character time.
      return measured_width(s, s.date_picture, kModeDate) +
             measured_width(s, s.time_picture, kModeTime) + 1;
    default: return 0;
  }
}

}  // namespace brenvox
