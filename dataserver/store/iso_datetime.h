// Dates, times and timestamps as the ISO text the stores hold and give
// back ("2024-02-29", "13:05:00.50", "2024-02-29 13:05:00"): SQLite keeps
// them so, and PostgreSQL writes its native values so in text results.
// The one home of that form for the value functions, the literals bound
// and the rows read back.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock/clock.h"

namespace dataserver {

std::string iso_date(const brenvox::DateTimeRecord& r);
// Hundredths only when there are any.
std::string iso_time(const brenvox::DateTimeRecord& r);
std::string iso_timestamp(const brenvox::DateTimeRecord& r);

// False for a text that is no such value. A time may be exactly 24:00:00,
// the end of a day; the fraction may have any number of digits, of which
// the hundredths are kept.
bool parse_iso_date(std::string_view text, brenvox::DateTimeRecord* r);
bool parse_iso_time(std::string_view text, brenvox::DateTimeRecord* r);
bool parse_iso_timestamp(std::string_view text, brenvox::DateTimeRecord* r);

}  // namespace dataserver
