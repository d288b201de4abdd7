/*
 * Turns local calendar times into instants, using a zone's table of offset changes and the POSIX
 * rule that carries on after it. A zone is built from the bytes of a zone file or from a rule
 * text, and is then shared as a constant object through a cache keyed by name. Lookups take the
 * offset from the table, or from the rule once the table ends; a local time is resolved by trying
 * nearby offsets and keeping those that agree with the instant they produce. Unreadable input
 * gives a null pointer, not a partly filled zone.
 */
#include "dataserver/store/zone_rules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace dataserver::store {

namespace {

constexpr const char* kZoneFolder = "/usr/share/zoneinfo/";
// No zone file comes near this; a bigger file is not one.
constexpr std::size_t kLargestZoneFile = 1 << 20;
constexpr std::size_t kCachedZones = 256;

// Plain division truncates toward zero, which would put the second before 1970 in day 0: for -1 /
// 86400 the quotient is 0 and the remainder -1, so one is taken off to give day -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so that a leap day is the last day of its year and does not
  // shift the months after it.
  y -= m <= 2;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;
  // The -3 wraps in unsigned arithmetic and still comes out right, as m is above 2 there. For
  // April the month index is 1 and (153 + 2) / 5 = 31, the days of March.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 has era 4 and day 135080 of it: 4 x 146097 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// The inverse of days_from_civil, for the year alone; both must use the same March-based count and
// the same 719468.
std::int64_t year_of_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  // Month indexes 10 and 11 are January and February, which belong to the next calendar year.
  return yoe + era * 400 + (mp >= 10);
}

bool leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Reads n bytes, high byte first; the caller must have checked that they are there.
std::int64_t be(const unsigned char* p, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  // Sign-extend the 32-bit fields.
  if (n == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  return static_cast<std::int64_t>(v);
}

}  // namespace

struct ZoneRules::PosixRule {
  struct When {
    char kind = 'M';  // 'J' (1..365, no leap day), 'D' (0..365), 'M' (month.week.weekday)
    int a = 0, b = 0, c = 0;
    std::int32_t time = 7200;  // local time of day the change happens
  };
  std::int32_t standard = 0, daylight = 0;  // seconds east
  bool has_daylight = false;
  // Read only when has_daylight is set. The start is told in standard time and the end in daylight
  // time.
  When start, end;

  // The instant of a change in year y, told in the local time of the
  // offset in force before it.
  std::int64_t change(std::int64_t y, const When& w, std::int32_t before) const {
    std::int64_t day = days_from_civil(y, 1, 1);
    switch (w.kind) {
      // Day 60 is 1 March in every year, so from there on a leap year needs one day more.
      case 'J': day += w.a - 1 + (leap(y) && w.a >= 60); break;
      case 'D': day += w.a; break;
      default: {
        const std::int64_t first = days_from_civil(y, static_cast<unsigned>(w.a), 1);
        // 1970-01-01 was a Thursday (4).
        const std::int64_t weekday = ((first + 4) % 7 + 7) % 7;
        // Moves to the first wanted weekday (0 is Sunday) on or after the 1st, then on by whole
        // weeks.
        std::int64_t d = first + ((w.c - weekday) % 7 + 7) % 7 + 7 * (w.b - 1);
        // Week 5 means the last one. For M10.5.0 in 2026 the first Sunday is 4 October, and four
        // weeks on would be the 32nd, so it steps back to the 25th.
        const std::int64_t next = w.a == 12 ? days_from_civil(y + 1, 1, 1) : days_from_civil(y, static_cast<unsigned>(w.a) + 1, 1);
        while (d >= next) d -= 7;
        day = d;
      }
    }
    return day * 86400 + w.time - before;
  }

  std::int32_t offset_at(std::int64_t t) const {
    if (!has_daylight) return standard;
    // The year is taken in standard local time, since the changes are those of a local year and
    // not of a UTC one.
    const std::int64_t y = year_of_days(floor_div(t + standard, 86400));
    const std::int64_t on = change(y, start, standard), off = change(y, end, daylight);
    // Where daylight time starts later in the year than it ends, it runs across new year, so the
    // standard part is the stretch between the two and the test is turned round.
    const bool in_daylight = on < off ? (t >= on && t < off) : !(t >= off && t < on);
    return in_daylight ? daylight : standard;
  }
};

namespace {

// Reads a rule text from left to right with one cursor. A failed step does not put the cursor
// back, so a reader serves for one read.
class PosixReader {
 public:
  explicit PosixReader(std::string_view s) : s_(s) {}

  std::optional<ZoneRules::PosixRule> read() {
    ZoneRules::PosixRule r;
    if (!name()) return std::nullopt;
    const auto standard = offset();
    if (!standard) return std::nullopt;
    // The text counts hours west of Greenwich as positive, and offsets here are east: CET-1 gives
    // 3600.
    r.standard = -*standard;
    if (done()) return r;
    if (!name()) return std::nullopt;
    r.has_daylight = true;
    // Daylight time is one hour ahead unless the text gives its own offset after the name.
    r.daylight = r.standard + 3600;
    if (!done() && s_[i_] != ',') {
      const auto daylight = offset();
      if (!daylight) return std::nullopt;
      r.daylight = -*daylight;
    }
    // These are the second Sunday of March and the first Sunday of November, each at 02:00 local
    // time.
    if (done()) {
      // Without dates, the rule the zone files themselves fall back on.
      r.start = {'M', 3, 2, 0, 7200};
      r.end = {'M', 11, 1, 0, 7200};
      return r;
    }
    // Once a comma follows, both dates are required, and text left over after them refuses the
    // whole rule.
    if (!take(',') || !when(r.start) || !take(',') || !when(r.end) || !done()) return std::nullopt;
    return r;
  }

 private:
  bool done() const { return i_ >= s_.size(); }
  bool take(char c) {
    if (done() || s_[i_] != c) return false;
    ++i_;
    return true;
  }
  // A name has at least three characters, either letters or anything between angle brackets, as in
  // <+0330>. It is skipped, not kept.
  bool name() {
    if (take('<')) {
      const std::size_t close = s_.find('>', i_);
      if (close == std::string_view::npos || close - i_ < 3) return false;
      i_ = close + 1;
      return true;
    }
    const std::size_t from = i_;
    while (!done() && std::isalpha(static_cast<unsigned char>(s_[i_]))) ++i_;
    return i_ - from >= 3;
  }
  // The digit limit keeps the value small enough for an int; further digits stay at the cursor for
  // the next step to refuse.
  std::optional<int> number(int most_digits) {
    const std::size_t from = i_;
    int v = 0;
    while (!done() && std::isdigit(static_cast<unsigned char>(s_[i_])) && i_ - from < static_cast<std::size_t>(most_digits))
      v = v * 10 + (s_[i_++] - '0');
    if (i_ == from) return std::nullopt;
    return v;
  }
  // [+-]hh[:mm[:ss]] as seconds; hours up to 167 (times of day may pass 24).
  std::optional<std::int32_t> offset() {
    // The sign covers the whole value: -3:30 is -(10800 + 1800) = -12600.
    int sign = 1;
    if (take('-')) sign = -1;
    else take('+');
    const auto h = number(3);
    if (!h || *h > 167) return std::nullopt;
    std::int32_t v = *h * 3600;
    if (take(':')) {
      const auto m = number(2);
      if (!m || *m > 59) return std::nullopt;
      v += *m * 60;
      if (take(':')) {
        const auto sec = number(2);
        if (!sec || *sec > 59) return std::nullopt;
        v += *sec;
      }
    }
    return sign * v;
  }
  bool when(ZoneRules::PosixRule::When& w) {
    if (take('M')) {
      const auto m = number(2);
      if (!m || *m < 1 || *m > 12 || !take('.')) return false;
      const auto week = number(1);
      if (!week || *week < 1 || *week > 5 || !take('.')) return false;
      const auto day = number(1);
      if (!day || *day > 6) return false;
      w = {'M', *m, *week, *day, 7200};
    } else if (take('J')) {
      const auto n = number(3);
      if (!n || *n < 1 || *n > 365) return false;
      w = {'J', *n, 0, 0, 7200};
    } else {
      const auto n = number(3);
      if (!n || *n > 365) return false;
      w = {'D', *n, 0, 0, 7200};
    }
    // The time of day is read as an offset is, so it may be negative or pass 24 hours and move the
    // change to another day.
    if (take('/')) {
      const auto t = offset();
      if (!t) return false;
      w.time = *t;
    }
    return true;
  }

  // Not a copy: the text must outlive the reader.
  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

bool zone_name_allowed(std::string_view name) {
  if (name.empty() || name.size() > 255 || name.front() == '/') return false;
  // A zero byte would end the path early when the file is opened.
  if (name.find('\0') != std::string_view::npos) return false;
  // No part may climb out of the folder.
  std::size_t from = 0;
  // Only a part that is exactly ".." is refused; "..hidden" passes here. The loop takes in the end
  // position, so an empty part after a last slash is visited as well.
  while (from <= name.size()) {
    const std::size_t slash = std::min(name.find('/', from), name.size());
    if (name.substr(from, slash - from) == "..") return false;
    from = slash + 1;
  }
  return true;
}

std::shared_ptr<const ZoneRules> ZoneRules::from_posix(std::string_view rule) {
  auto r = PosixReader(rule).read();
  if (!r) return nullptr;
  auto z = std::make_shared<ZoneRules>();
  z->rule_ = std::make_shared<const PosixRule>(*r);
  // Makes offset_at ask the rule for every time, as there is no table.
  z->rule_only_ = true;
  z->initial_ = r->standard;
  return z;
}

std::shared_ptr<const ZoneRules> ZoneRules::from_file_bytes(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  constexpr std::size_t kHeader = 44;
  struct Counts {
    std::int64_t isut, isstd, leap, time, type, chars;
  };
  // Reads the six counts that start at byte 20 of a header, after checking that the whole header
  // is there. The limits keep the sizes computed from them far from overflow, and at least one
  // type is required because the first one gives the initial offset.
  const auto counts = [&](std::size_t at, Counts* c) {
    if (at + kHeader > n || std::string_view(bytes.data() + at, 4) != "TZif") return false;
    const unsigned char* h = p + at + 20;
    *c = {be(h, 4), be(h + 4, 4), be(h + 8, 4), be(h + 12, 4), be(h + 16, 4), be(h + 20, 4)};
    return c->isut >= 0 && c->isstd >= 0 && c->leap >= 0 && c->time >= 0 && c->type >= 1 && c->chars >= 0 &&
           c->type <= 256 && c->time < (1 << 20) && c->leap < (1 << 20) && c->chars < (1 << 20) && c->isut <= c->type &&
           c->isstd <= c->type;
  };
  Counts c{};
  if (!counts(0, &c)) return nullptr;
  const char version = static_cast<char>(p[4]);
  // The size of the data after a header: 2 changes, 1 type and 4 name characters with 4-byte times
  // take 8 + 2 + 6 + 4 = 20 bytes.
  const auto block = [](const Counts& k, int time_bytes) {
    return static_cast<std::size_t>(k.time * time_bytes + k.time + k.type * 6 + k.chars + k.leap * (time_bytes + 4) +
                                    k.isstd + k.isut);
  };
  std::size_t at = 0;
  int time_bytes = 4;
  // From version 2 on, the 32-bit block is skipped and a second header with 64-bit times follows;
  // its counts replace the first ones.
  if (version >= '2') {
    at = kHeader + block(c, 4);
    if (!counts(at, &c)) return nullptr;
    time_bytes = 8;
  }
  const std::size_t data = at + kHeader;
  // This one check covers all the table reads below, so it must come before them.
  if (data + block(c, time_bytes) > n) return nullptr;

  auto z = std::make_shared<ZoneRules>();
  const unsigned char* times = p + data;
  const unsigned char* indices = times + c.time * time_bytes;
  const unsigned char* types = indices + c.time;
  std::vector<std::int32_t> type_offsets;
  for (std::int64_t i = 0; i < c.type; ++i) {
    const std::int64_t off = be(types + 6 * i, 4);
    if (off < -25 * 3600 || off > 26 * 3600) return nullptr;
    type_offsets.push_back(static_cast<std::int32_t>(off));
  }
  for (std::int64_t i = 0; i < c.time; ++i) {
    const std::int64_t t = be(times + i * time_bytes, time_bytes);
    if (indices[i] >= c.type) return nullptr;
    // The times must strictly ascend, because offset_at searches them by halves.
    if (!z->transitions_.empty() && t <= z->transitions_.back()) return nullptr;
    z->transitions_.push_back(t);
    // Kept in step with transitions_: each offset holds from the change at the same index up to
    // the next.
    z->offsets_.push_back(type_offsets[indices[i]]);
  }
  z->initial_ = type_offsets.front();
  if (version >= '2') {
    // The footer: a POSIX rule between new lines, for times past the table.
    const std::size_t footer = data + block(c, time_bytes);
    // A file without a footer, or with an empty one, is accepted and its last offset then holds
    // on; a footer that is opened but not closed refuses the file.
    if (footer < n && p[footer] == '\n') {
      const std::size_t end = bytes.find('\n', footer + 1);
      if (end == std::string_view::npos) return nullptr;
      const std::string_view text = bytes.substr(footer + 1, end - footer - 1);
      if (!text.empty()) {
        auto r = PosixReader(text).read();
        if (!r) return nullptr;
        z->rule_ = std::make_shared<const PosixRule>(*r);
        if (z->transitions_.empty()) z->rule_only_ = true;
      }
    }
  }
  return z;
}

std::shared_ptr<const ZoneRules> ZoneRules::named(std::string_view name) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const ZoneRules>, std::less<>> cache;
  if (!zone_name_allowed(name)) return nullptr;
  {
    // The lock is not held while the file is read. Two threads may therefore load the same zone;
    // the first entry stays in the cache and both results are usable.
    const std::lock_guard lock(mutex);
    if (auto found = cache.find(name); found != cache.end()) return found->second;
  }
  std::shared_ptr<const ZoneRules> rules;
  std::ifstream in(std::string(kZoneFolder) + std::string(name), std::ios::binary);
  if (in) {
    std::string bytes;
    // One byte more than the limit, so that a file that is too big can be told from one of exactly
    // that size.
    bytes.resize(kLargestZoneFile + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() <= kLargestZoneFile) rules = from_file_bytes(bytes);
  }
  // A name with no file may be a rule itself, as the C library takes one.
  if (!rules) rules = from_posix(name);
  // Failures are not cached, so a later call looks for the name again.
  if (!rules) return nullptr;
  const std::lock_guard lock(mutex);
  // Names come from clients: the cache stays small whatever they send.
  if (cache.size() >= kCachedZones) cache.clear();
  // Callers share ownership, so clearing the cache does not end a zone still in use.
  cache.emplace(std::string(name), rules);
  return rules;
}

std::int32_t ZoneRules::offset_at(std::int64_t t) const {
  if (rule_only_) return rule_->offset_at(t);
  if (transitions_.empty() || t < transitions_.front()) return transitions_.empty() && rule_ ? rule_->offset_at(t) : initial_;
  // From the last change on, that instant included, the rule replaces the table.
  if (t >= transitions_.back() && rule_) return rule_->offset_at(t);
  // Finds the first change later than t, so the one before it is in force, and a change counts
  // from its own instant. The index cannot fall below 0, since earlier times have returned
  // already.
  const auto after = std::upper_bound(transitions_.begin(), transitions_.end(), t);
  return offsets_[static_cast<std::size_t>(std::distance(transitions_.begin(), after)) - 1];
}

std::int64_t ZoneRules::instant_of_local(std::int64_t year, int month, int day, int hour, int minute, int second) const {
  // Months outside 1 to 12 carry into the year: 13 becomes January of the next year and 0 December
  // of the one before. Days and times are simply added, so they carry too.
  const std::int64_t m0 = month - 1;
  year += floor_div(m0, 12);
  const auto m = static_cast<unsigned>(m0 - floor_div(m0, 12) * 12 + 1);
  const std::int64_t local =
      (days_from_civil(year, m, 1) + day - 1) * 86400 + std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
  // Offsets change at most once in a few days: the one before the local
  // time and the one after it are the candidates.
  const std::int32_t before = offset_at(local - 3 * 86400);
  const std::int32_t after = offset_at(local + 3 * 86400);
  const std::array<std::int32_t, 4> tried{before, after, offset_at(local - before), offset_at(local - after)};
  // A repeated time has two matches and the earlier wins: 02:30 in Rome on 25 October 2026 gives
  // 00:30 UTC, not 01:30. On 29 March 02:30 is skipped and neither offset matches, so the offset
  // 3600 gives 01:30 UTC, which is 03:30 in daylight time.
  std::optional<std::int64_t> best;
  for (std::int32_t o : tried)
    if (offset_at(local - o) == o && (!best || local - o < *best)) best = local - o;
  // A skipped time reads with the offset before the change.
  return best ? *best : local - before;
}

}  // namespace dataserver::store
