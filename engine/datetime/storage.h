// The storage forms of the three date and time codes and their binary images.
// In storage the year is a host-order 16-bit word; in a binary image (the
// bytes of a BINARY or VARBIN value) it is big-endian.
#pragma once

#include <cstdint>

#include "platform/clock/clock.h"

namespace brenvox {

constexpr int kTimeBytes = 4;       // hour, minute, second, hundredths
constexpr int kDateBytes = 4;       // year (16 bits), month, day
constexpr int kTimestampBytes = 8;  // the date, then the time

enum class YearOrder { host, big_endian };

// The time half of the result is zero.
DateTimeRecord date_from_bytes(const std::uint8_t* p, YearOrder order = YearOrder::host);
void date_to_bytes(const DateTimeRecord& r, std::uint8_t* p, YearOrder order = YearOrder::host);
// The date half of the result is zero.
DateTimeRecord time_from_bytes(const std::uint8_t* p);
void time_to_bytes(const DateTimeRecord& r, std::uint8_t* p);
DateTimeRecord timestamp_from_bytes(const std::uint8_t* p, YearOrder order = YearOrder::host);
void timestamp_to_bytes(const DateTimeRecord& r, std::uint8_t* p, YearOrder order = YearOrder::host);

}  // namespace brenvox
