/*
 * Changes the names and pictures in a format block and recomputes the measures derived from them,
 * so that readers of the block need not scan a picture again. Each setter first stores its value
 * and then measures what depends on it. Loading starts from measured defaults and passes the items
 * it finds through the same setters.
 */
#include "engine/datetime/settings.h"

#include <string>

#include "engine/datetime/picture.h"

namespace brenvox {
namespace {

// The name parsers read a zero-terminated text.
bool names_set(FormatParameterBlock& b, std::string_view text, std::size_t min_length,
               int (*parse)(FormatParameterBlock&, const char*)) {
  // An embedded zero byte would end the text early for the parser, which would then judge only the
  // part before it.
  if (text.size() < min_length || text.find('\0') != std::string_view::npos) return false;
  return parse(b, std::string(text).c_str()) == 1;
}

void measure_time(FormatParameterBlock& b) {
  b.time_measure = picture_measure(b.dates, b.dates.time_picture, kModeTime);
  b.time_has_am_pm = picture_has_am_pm(b.dates.time_picture, kModeTime);
}

// Without a timestamp picture the measure is reset to empty and the flag to false, so nothing
// stays behind from a picture that was removed.
void measure_timestamp(FormatParameterBlock& b) {
  const DateTimeSettings& s = b.dates;
  const int mode = PictureModes::for_timestamp(s.timestamp_letter_case).fixed_mode();
  b.timestamp_measure = s.timestamp_picture ? picture_measure(s, *s.timestamp_picture, mode) : PictureMeasure{};
  b.timestamp_has_am_pm = s.timestamp_picture && picture_has_am_pm(*s.timestamp_picture, mode);
}

void measure_all(FormatParameterBlock& b) {
  b.date_measure = picture_measure(b.dates, b.dates.date_picture, kModeDate);
  measure_time(b);
  measure_timestamp(b);
}

}  // namespace

// No measuring is needed here: the measures hold how many names a picture has, not how long they
// are.
bool month_names_set(FormatParameterBlock& b, std::string_view text) {
  return names_set(b, text, 24, month_names_parse);
}

bool day_names_set(FormatParameterBlock& b, std::string_view text) {
  if (text.empty()) {
    b.dates.day_names.clear();
    b.day_name_width = 0;
  } else if (!names_set(b, text, 10, day_names_parse)) {
    return false;
  }
  // Whether day names exist decides if DDD counts as a name or as three fixed characters, so all
  // three pictures depend on this list. A refused list returns before this point.
  measure_all(b);
  return true;
}

bool am_pm_names_set(FormatParameterBlock& b, std::string_view text) {
  return names_set(b, text, 2, am_pm_names_parse);
}

// Any text is accepted, as characters that form no element are literals.
void date_picture_set(FormatParameterBlock& b, std::string_view text) {
  b.dates.date_picture = std::string(text);
  b.date_measure = picture_measure(b.dates, b.dates.date_picture, kModeDate);
}

void time_picture_set(FormatParameterBlock& b, std::string_view text) {
  b.dates.time_picture = std::string(text);
  measure_time(b);
}

void timestamp_picture_set(FormatParameterBlock& b, std::string_view text) {
  if (text.empty()) {
    b.dates.timestamp_picture.reset();
  } else {
    b.dates.timestamp_picture = std::string(text);
  }
  measure_timestamp(b);
}

bool timestamp_letter_case_set(FormatParameterBlock& b, int value) {
  if (value != 0 && value != 1) return false;
  b.dates.timestamp_letter_case = value == 1;
  // The flag switches M between reading by letter case and by context, which can turn a month into
  // a minute and change the counts.
  measure_timestamp(b);
  return true;
}

FormatParameterBlock datetime_format_defaults() {
  FormatParameterBlock b;
  format_params_defaults(b);
  measure_all(b);
  return b;
}

FormatParameterBlock datetime_format_load(const SettingsSource& source) {
  // The results of the name setters are ignored on purpose of this start: a refused list leaves
  // the default in place. An item that is present but empty still acts, removing the day names or
  // the timestamp picture.
  FormatParameterBlock b = datetime_format_defaults();
  if (auto t = source.env_text(kItemMonthNames)) month_names_set(b, *t);
  if (auto t = source.env_text(kItemDayNames)) day_names_set(b, *t);
  if (auto t = source.env_text(kItemAmPmNames)) am_pm_names_set(b, *t);
  if (auto t = source.env_text(kItemDatePicture)) date_picture_set(b, *t);
  if (auto t = source.env_text(kItemTimePicture)) time_picture_set(b, *t);
  if (auto t = source.env_text(kItemTimestampPicture)) timestamp_picture_set(b, *t);
  return b;
}

const DateTimeSettings& datetime_running_settings() { return running_format().dates; }

}  // namespace brenvox
