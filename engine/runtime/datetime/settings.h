// What the date and time rules read from the session: the month, day and
// AM/PM names and the date, time and timestamp pictures. A session, a test or
// the dataserver fills a DateTimeSettings (from its environment items through
// SettingsSource) and makes it the running copy while it converts values.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenvox {

// Environment items that hold the initial names and pictures.
constexpr int kItemMonthNames = 180;
constexpr int kItemDayNames = 181;
constexpr int kItemDatePicture = 182;
constexpr int kItemAmPmNames = 183;
constexpr int kItemTimePicture = 184;
constexpr int kItemTimestampPicture = 185;

// The settings a rule reads; the session, a test or the dataserver supplies
// them. A missing item means its built-in default.
class SettingsSource {
 public:
  virtual ~SettingsSource() = default;
  virtual std::optional<std::string> env_text(int item) const = 0;
};

// Every item at its built-in default.
class DefaultSettings : public SettingsSource {
 public:
  std::optional<std::string> env_text(int) const override { return std::nullopt; }
};

struct DateTimeSettings {
  std::array<std::string, 12> month_names;
  std::vector<std::string> day_names;  // seven names, Monday first, or none
  std::array<std::string, 2> am_pm_names;
  std::string date_picture;
  std::string time_picture;
  std::optional<std::string> timestamp_picture;  // none: date, a blank, time
  bool timestamp_letter_case = false;  // M of a timestamp picture: upper month, lower minute
};

// The built-in names and pictures.
DateTimeSettings datetime_default_settings();
// Items 180 to 185; an item that is missing or malformed keeps its default.
DateTimeSettings datetime_settings_load(const SettingsSource& source);

// Name lists are separated by "+"; exactly 12, 7 or 2 non-empty names, and at
// least 24, 10 or 2 characters in all. On failure the settings are unchanged.
bool month_names_set(DateTimeSettings& s, std::string_view text);
// An empty text removes the day names.
bool day_names_set(DateTimeSettings& s, std::string_view text);
bool am_pm_names_set(DateTimeSettings& s, std::string_view text);
// An empty text removes the timestamp picture.
void timestamp_picture_set(DateTimeSettings& s, std::string_view text);

// The process-wide running copy that the conversion routines read; it starts
// with the built-in defaults.
DateTimeSettings& datetime_running_settings();

}  // namespace brenvox
