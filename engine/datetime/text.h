// Dates and times as text: formatting and parsing through the pictures and
// names of a DateTimeSettings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/base/error_codes.h"
#include "engine/datetime/settings.h"
#include "platform/clock/clock.h"

namespace brenvox {

// Output of the formatter: at most capacity characters.
struct TextOut {
  char* data;
  std::size_t capacity;
  std::size_t length = 0;
};

// A value about to be written; with the 12-hour clock the hour is already
// 1 to 12 and pm tells which half of the day it belongs to.
struct FormatValue {
  DateTimeRecord value;
  bool pm = false;
};

// 12-hour clock: 0:30 is 12:30 AM, 12:00 is 12 PM, 13:00 is 1 PM.
FormatValue twelve_hour(const DateTimeRecord& r);

// Writes one element (or one literal character) of picture at pos; returns
// the next picture position, or nullopt when the output would overflow.
std::optional<std::size_t> datetime_format_element(const DateTimeSettings& s,
                                                   std::string_view picture, std::size_t pos,
                                                   int mode, const FormatValue& v, TextOut& out);

// 0, or -413 when the capacity is too small (length then 0).
ErrorCode date_format(const DateTimeSettings& s, const DateTimeRecord& r, TextOut& out);
ErrorCode time_format(const DateTimeSettings& s, const DateTimeRecord& r, TextOut& out);
ErrorCode timestamp_format(const DateTimeSettings& s, const DateTimeRecord& r, TextOut& out);

// Convenience for callers that want a string (no capacity limit).
std::string date_text(const DateTimeSettings& s, const DateTimeRecord& r);
std::string time_text(const DateTimeSettings& s, const DateTimeRecord& r);
std::string timestamp_text(const DateTimeSettings& s, const DateTimeRecord& r);

// Matches the longest prefix of text at pos that begins some name (without
// regard to case); returns the first such name's index and moves pos past
// the prefix, or -1 with pos unchanged.
int datetime_match_name(std::span<const std::string> names, std::string_view text,
                        std::size_t& pos);

// Reading: the text ends at its length or at a zero byte, after which only
// zero bytes may follow. 0, or -10002 "Invalid date/time literal".
ErrorCode date_parse_text(const DateTimeSettings& s, std::string_view text, DateTimeRecord& out);
ErrorCode time_parse_text(const DateTimeSettings& s, std::string_view text, DateTimeRecord& out);
ErrorCode timestamp_parse_text(const DateTimeSettings& s, std::string_view text, DateTimeRecord& out);

}  // namespace brenvox
