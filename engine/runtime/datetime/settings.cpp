/*
 * Splits plus-separated name lists into a settings record and lays the items of a source over the
 * built-in defaults. Each name setter has its list split and counted before it writes, so the
 * loader can start from the defaults and ignore a setter's result: a refused text leaves the
 * default names standing.
 */
#include "engine/runtime/datetime/settings.h"

namespace brenvox {
namespace {

constexpr std::string_view kMonthNames =
    "January+February+March+April+May+June+July+August+September+October+November+December";
constexpr std::string_view kDayNames = "Monday+Tuesday+Wednesday+Thursday+Friday+Saturday+Sunday";
constexpr std::string_view kAmPmNames = "AM+PM";

std::optional<std::vector<std::string>> split_names(std::string_view text, std::size_t count,
                                                    std::size_t min_length) {
  // The minimum counts the separators too: twelve one-letter month names and eleven plus signs
  // make 23 characters, which fails against 24.
  if (text.size() < min_length) return std::nullopt;
  std::vector<std::string> names;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = text.find('+', start);
    const std::string_view name = text.substr(start, plus == std::string_view::npos ? text.npos : plus - start);
    // Refuses a leading, trailing or doubled plus sign: "AM+" yields AM, then an empty rest at
    // position 3.
    if (name.empty()) return std::nullopt;
    names.emplace_back(name);
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  if (names.size() != count) return std::nullopt;
  return names;
}

}  // namespace

bool month_names_set(DateTimeSettings& s, std::string_view text) {
  auto names = split_names(text, 12, 24);
  if (!names) return false;
  for (std::size_t i = 0; i < 12; ++i) s.month_names[i] = std::move((*names)[i]);
  return true;
}

bool day_names_set(DateTimeSettings& s, std::string_view text) {
  // Handled before the split, which would refuse an empty text.
  if (text.empty()) {
    s.day_names.clear();
    return true;
  }
  auto names = split_names(text, 7, 10);
  if (!names) return false;
  s.day_names = std::move(*names);
  return true;
}

bool am_pm_names_set(DateTimeSettings& s, std::string_view text) {
  auto names = split_names(text, 2, 2);
  if (!names) return false;
  s.am_pm_names = {std::move((*names)[0]), std::move((*names)[1])};
  return true;
}

void timestamp_picture_set(DateTimeSettings& s, std::string_view text) {
  if (text.empty()) {
    s.timestamp_picture.reset();
  } else {
    s.timestamp_picture = std::string(text);
  }
}

DateTimeSettings datetime_default_settings() {
  DateTimeSettings s;
  month_names_set(s, kMonthNames);
  day_names_set(s, kDayNames);
  am_pm_names_set(s, kAmPmNames);
  s.date_picture = "MM/DD/YYYY";
  s.time_picture = "HH:MM:SS.hu";
  s.timestamp_picture = "MM/DD/YYYY HH:MM:SS.hu";
  return s;
}

DateTimeSettings datetime_settings_load(const SettingsSource& source) {
  DateTimeSettings s = datetime_default_settings();
  if (auto t = source.env_text(kItemMonthNames)) month_names_set(s, *t);
  if (auto t = source.env_text(kItemDayNames)) day_names_set(s, *t);
  if (auto t = source.env_text(kItemAmPmNames)) am_pm_names_set(s, *t);
  // Pictures are stored without a check, so an empty item replaces the default date or time
  // picture.
  if (auto t = source.env_text(kItemDatePicture)) s.date_picture = *t;
  if (auto t = source.env_text(kItemTimePicture)) s.time_picture = *t;
  if (auto t = source.env_text(kItemTimestampPicture)) timestamp_picture_set(s, *t);
  return s;
}

DateTimeSettings& datetime_running_settings() {
  // Built on the first call; every caller then shares this one object and can change it through
  // the reference.
  static DateTimeSettings running = datetime_default_settings();
  return running;
}

}  // namespace brenvox
