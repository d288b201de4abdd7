/*
 * Moves dates and times between records and their fixed byte layouts of four or eight bytes. Only
 * the year depends on the byte order, so the two year helpers hold that choice and the other
 * fields are copied byte by byte. No value is checked and no length is passed: the caller provides
 * enough bytes.
 */
#include "engine/datetime/storage.h"

#include <cstring>

namespace brenvox {
namespace {

std::uint16_t read_year(const std::uint8_t* p, YearOrder order) {
  // High byte first: 07 E8 is 2024.
  if (order == YearOrder::big_endian) return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
  std::uint16_t y;
  // Copying bytes avoids a 16-bit read from an address that may not be aligned.
  std::memcpy(&y, p, 2);
  return y;
}

void write_year(std::uint16_t y, std::uint8_t* p, YearOrder order) {
  if (order == YearOrder::big_endian) {
    p[0] = static_cast<std::uint8_t>(y >> 8);
    p[1] = static_cast<std::uint8_t>(y);
  } else {
    std::memcpy(p, &y, 2);
  }
}

}  // namespace

DateTimeRecord date_from_bytes(const std::uint8_t* p, YearOrder order) {
  DateTimeRecord r;
  r.year = read_year(p, order);
  r.month = p[2];
  r.day = p[3];
  return r;
}

void date_to_bytes(const DateTimeRecord& r, std::uint8_t* p, YearOrder order) {
  write_year(r.year, p, order);
  p[2] = r.month;
  p[3] = r.day;
}

DateTimeRecord time_from_bytes(const std::uint8_t* p) {
  DateTimeRecord r;
  r.hour = p[0];
  r.minute = p[1];
  r.second = p[2];
  r.hundredths = p[3];
  return r;
}

void time_to_bytes(const DateTimeRecord& r, std::uint8_t* p) {
  p[0] = r.hour;
  p[1] = r.minute;
  p[2] = r.second;
  p[3] = r.hundredths;
}

DateTimeRecord timestamp_from_bytes(const std::uint8_t* p, YearOrder order) {
  // The time reader leaves the date fields zero; they are filled from the first four bytes below.
  DateTimeRecord r = time_from_bytes(p + kDateBytes);
  const DateTimeRecord d = date_from_bytes(p, order);
  r.year = d.year;
  r.month = d.month;
  r.day = d.day;
  return r;
}

void timestamp_to_bytes(const DateTimeRecord& r, std::uint8_t* p, YearOrder order) {
  date_to_bytes(r, p, order);
  time_to_bytes(r, p + kDateBytes);
}

}  // namespace brenvox
