// A time zone's rules read from the system's zone files, so that the
// dataserver can count a client's local time in the client's zone
// whatever zone its own C library keeps (one a process).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dataserver::store {

class ZoneRules {
 public:
  // The rules of a zone name under the zone folder, or of a POSIX rule
  // ("CET-1CEST,M3.5.0,M10.5.0/3"); null when neither reads. A name that
  // leaves the folder (an absolute path, a ".." part) is refused.
  static std::shared_ptr<const ZoneRules> named(std::string_view name);
  // The same rules read from a zone file's bytes; null when they do not.
  static std::shared_ptr<const ZoneRules> from_file_bytes(std::string_view bytes);
  static std::shared_ptr<const ZoneRules> from_posix(std::string_view rule);

  // Seconds east of universal time at the instant t (seconds since 1970).
  std::int32_t offset_at(std::int64_t t) const;
  // The instant that a local date and time of this zone names, as the C
  // library's mktime finds it when told nothing of daylight saving: a time
  // that is skipped, or that occurs twice, is read with the offset in force
  // before the change. Fields out of range carry over (day 32, hour 25).
  std::int64_t instant_of_local(std::int64_t year, int month, int day, int hour, int minute, int second) const;

  struct PosixRule;  // the footer's rule for dates past the table

 private:
  std::vector<std::int64_t> transitions_;
  std::vector<std::int32_t> offsets_;  // the offset from each transition on
  std::int32_t initial_ = 0;           // before the first
  std::shared_ptr<const PosixRule> rule_;
  bool rule_only_ = false;
};

// Whether a zone name may be looked up (stays inside the zone folder).
bool zone_name_allowed(std::string_view name);

}  // namespace dataserver::store
