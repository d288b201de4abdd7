/*
 * Two constant tables tell the conversion matrix which date or time routine serves each pair of
 * source and target storage codes. They differ in who finishes the work: a routine from the first
 * table is the whole conversion, while one from the second handles bare characters or bytes and
 * leaves counts, terminators and padding to the matrix. Nothing is converted here, and the tables
 * share no state.
 */
#include "engine/datetime/matrix_cells.h"

#include "engine/wire/type_word.h"

namespace brenvox {

// Integer targets share one routine for the signed and unsigned codes, but integer sources need
// two. The same bytes mean different numbers there: a 16-bit 40000 is day 40000 when unsigned and
// -25536 when signed.
std::span<const DateTimeCell> datetime_matrix_cells() {
  // Static storage is what lets the returned span outlive the call; a plain local array would
  // leave it dangling.
  static constexpr DateTimeCell kCells[] = {
      {SC_BINARY, SC_TIME, time_from_image},
      {SC_BINARY, SC_DATE, date_from_image},
      {SC_BINARY, SC_TIMESTAMP, timestamp_from_image},
      {SC_TIME, SC_BINARY, time_to_image},
      {SC_DATE, SC_BINARY, date_to_image},
      {SC_TIMESTAMP, SC_BINARY, timestamp_to_image},
      {SC_TIME, SC_TIMESTAMP, time_to_timestamp},
      {SC_DATE, SC_TIMESTAMP, date_to_timestamp},
      {SC_TIMESTAMP, SC_TIME, timestamp_time_part},
      {SC_TIMESTAMP, SC_DATE, timestamp_date_part},
      {SC_TIME, SC_UNSIGNED, time_to_seconds},
      {SC_TIME, SC_SIGNED, time_to_seconds},
      {SC_DATE, SC_UNSIGNED, date_to_day_number},
      {SC_DATE, SC_SIGNED, date_to_day_number},
      {SC_TIMESTAMP, SC_UNSIGNED, timestamp_to_clock},
      {SC_TIMESTAMP, SC_SIGNED, timestamp_to_clock},
      {SC_TIME, SC_FLOAT, time_to_float},
      {SC_DATE, SC_FLOAT, date_to_float},
      {SC_TIMESTAMP, SC_FLOAT, timestamp_to_float},
      {SC_SIGNED, SC_TIME, time_from_seconds},
      {SC_SIGNED, SC_DATE, date_from_day_number},
      {SC_SIGNED, SC_TIMESTAMP, timestamp_from_clock},
      {SC_UNSIGNED, SC_TIME, time_from_unsigned},
      {SC_UNSIGNED, SC_DATE, date_from_unsigned},
      {SC_UNSIGNED, SC_TIMESTAMP, timestamp_from_unsigned},
      {SC_FLOAT, SC_TIME, time_from_float},
      {SC_FLOAT, SC_DATE, date_from_float},
      {SC_FLOAT, SC_TIMESTAMP, timestamp_from_float},
  };
  return kCells;
}

// The four text codes share one routine per type and direction. The variable-length binary cells
// reuse the image routines of the fixed binary cells in the other table, so a change to an image
// routine reaches both tables.
std::span<const DateTimeCell> datetime_text_cells() {
  static constexpr DateTimeCell kCells[] = {
      {SC_TIME, SC_OBJNAME, time_to_text},
      {SC_TIME, SC_CSTRING, time_to_text},
      {SC_TIME, SC_CHAR, time_to_text},
      {SC_TIME, SC_VARCHAR, time_to_text},
      {SC_DATE, SC_OBJNAME, date_to_text},
      {SC_DATE, SC_CSTRING, date_to_text},
      {SC_DATE, SC_CHAR, date_to_text},
      {SC_DATE, SC_VARCHAR, date_to_text},
      {SC_TIMESTAMP, SC_OBJNAME, timestamp_to_text},
      {SC_TIMESTAMP, SC_CSTRING, timestamp_to_text},
      {SC_TIMESTAMP, SC_CHAR, timestamp_to_text},
      {SC_TIMESTAMP, SC_VARCHAR, timestamp_to_text},
      {SC_OBJNAME, SC_TIME, time_parse},
      {SC_CSTRING, SC_TIME, time_parse},
      {SC_CHAR, SC_TIME, time_parse},
      {SC_VARCHAR, SC_TIME, time_parse},
      {SC_OBJNAME, SC_DATE, date_parse},
      {SC_CSTRING, SC_DATE, date_parse},
      {SC_CHAR, SC_DATE, date_parse},
      {SC_VARCHAR, SC_DATE, date_parse},
      {SC_OBJNAME, SC_TIMESTAMP, timestamp_parse},
      {SC_CSTRING, SC_TIMESTAMP, timestamp_parse},
      {SC_CHAR, SC_TIMESTAMP, timestamp_parse},
      {SC_VARCHAR, SC_TIMESTAMP, timestamp_parse},
      {SC_VARBINARY, SC_TIME, time_from_image},
      {SC_VARBINARY, SC_DATE, date_from_image},
      {SC_VARBINARY, SC_TIMESTAMP, timestamp_from_image},
      {SC_TIME, SC_VARBINARY, time_to_image},
      {SC_DATE, SC_VARBINARY, date_to_image},
      {SC_TIMESTAMP, SC_VARBINARY, timestamp_to_image},
  };
  return kCells;
}

}  // namespace brenvox
