// What the date and time rules read from the session: the month, day and
// AM/PM names and the date, time and timestamp pictures, held in the date
// part (DateTimeSettings) of a session's FormatParameterBlock. A session, a
// test or the dataserver fills a block (from its environment items through
// SettingsSource and the setters below) and makes it the running copy
// (set_running_format) while it converts values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/values/format_params.h"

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

// format_params_defaults with the pictures measured.
FormatParameterBlock datetime_format_defaults();
// The defaults, then items 180 to 185; an item that is malformed keeps its
// default.
FormatParameterBlock datetime_format_load(const SettingsSource& source);

// The setters keep the block's widths, picture measures and has-AM/PM flags
// in step with its names and pictures (a day-name change re-measures the
// pictures, whose DDD counts as a name only while there are day names).
// Name lists are separated by "+": exactly 12, 7 or 2 non-empty names, and
// at least 24, 10 or 2 characters in all; on failure the block is unchanged.
bool month_names_set(FormatParameterBlock& b, std::string_view text);
// An empty text removes the day names.
bool day_names_set(FormatParameterBlock& b, std::string_view text);
bool am_pm_names_set(FormatParameterBlock& b, std::string_view text);
void date_picture_set(FormatParameterBlock& b, std::string_view text);
void time_picture_set(FormatParameterBlock& b, std::string_view text);
// An empty text removes the timestamp picture.
void timestamp_picture_set(FormatParameterBlock& b, std::string_view text);
// The letter-case flag of timestamp pictures (control parameter 2): 0 or 1,
// anything else is refused.
bool timestamp_letter_case_set(FormatParameterBlock& b, int value);

// The date part of the running format block, which the conversion routines
// read.
const DateTimeSettings& datetime_running_settings();

}  // namespace brenvox
