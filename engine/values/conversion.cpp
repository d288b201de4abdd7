/*
 * Converts one typed value into another storage type. convert_by_matrix settles NULL and fetches a
 * routine from a table indexed by source and target code; the routine passes its two codes to
 * convert_pair, which sends date cells to convert_datetime and the rest to the function for the
 * target. The length travels by pointer the whole way: it enters as the target's capacity and
 * comes back as the length produced, or as 0 where fail was used. Codes below zero are treated as
 * errors, while others travel on with the data. conversion_target_type separately works out the
 * length of a target declared without one.
 */
#include "engine/values/conversion.h"

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/values/bcd.h"
#include "engine/values/calc_state.h"
#include "engine/values/datetime_bridge.h"
#include "engine/values/decimal_convert.h"
#include "engine/values/display_width.h"
#include "engine/values/format_params.h"
#include "engine/values/number_image.h"
#include "engine/values/text_forms.h"
#include "engine/values/text_util.h"
#include "engine/values/value.h"

namespace brenvox {

namespace {

using Bytes = std::pair<const std::uint8_t*, std::size_t>;

// Relies on the storage codes from OBJNAME to VARCHAR being consecutive. UNICODE lies outside the
// range and is handled on its own.
bool is_text_code(unsigned c) { return c >= SC_OBJNAME && c <= SC_VARCHAR; }
bool is_binary_code(unsigned c) { return c == SC_BINARY || c == SC_VARBINARY; }

// Zeroes the length along with the error, so that the old capacity is not taken for a length of
// data.
ErrorCode fail(std::uint32_t* length, ErrorCode code) {
  *length = 0;
  return code;
}

// The bytes or characters of a binary or text source.
Bytes content(unsigned code, std::uint32_t length, const std::uint8_t* data) {
  switch (code) {
    case SC_VARBINARY:
    case SC_VARCHAR: {
      // The two count bytes are part of the declared length, so a declared length of 12 holds at
      // most 10 bytes, and a larger stored count is cut to that.
      const std::size_t cap = length >= 2 ? length - 2 : 0;
      std::size_t n = counted_length(data);
      if (n > cap) n = cap;
      return {data + 2, n};
    }
    case SC_OBJNAME:
    case SC_CSTRING: {
      const void* z = std::memchr(data, 0, length);
      return {data, z ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(z) - data) : length};
    }
    default:
      // BINARY and CHAR come with their zero padding, since the declared length is all that is
      // known about them.
      return {data, length};
  }
}

std::uint16_t unit_at(const std::uint8_t* data, std::size_t i) {
  // Copied bytewise because the source may sit at an odd address.
  std::uint16_t u;
  std::memcpy(&u, data + 2 * i, 2);
  return u;
}

// Units of a UNICODE source up to its zero unit.
std::size_t unicode_units(std::uint32_t length, const std::uint8_t* data) {
  // The bound is tested ahead of the unit, so text that fills the field without a zero unit ends
  // at length / 2.
  std::size_t n = 0;
  while (n < length / 2 && unit_at(data, n) != 0) ++n;
  return n;
}

std::int64_t read_int(unsigned code, std::uint32_t width, const std::uint8_t* s) {
  return int_image_read(s, width, code == SC_SIGNED);
}
double read_double(std::uint32_t width, const std::uint8_t* s) { return float_image_read(s, width); }
void write_double(std::uint32_t width, std::uint8_t* t, double v) { float_image_write(t, width, v); }

// Network-order images of numbers.
std::size_t integer_image(unsigned code, std::uint32_t width, const std::uint8_t* s,
                          std::uint8_t out[8]) {
  // Most significant byte first: 258 at width 2 gives 01 02. Only 32 bits are kept, so width may
  // be at most 4, which to_bytes checks before the call.
  const std::uint32_t v = static_cast<std::uint32_t>(read_int(code, width, s));
  for (std::uint32_t i = 0; i < width; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * (width - 1 - i)));
  return width;
}

std::size_t float_image(std::uint32_t width, const std::uint8_t* s, std::uint8_t out[8]) {
  // Reversal gives network order when floats are stored little-endian; to_float undoes it the same
  // way.
  for (std::uint32_t i = 0; i < width; ++i) out[i] = s[width - 1 - i];
  return width;
}

ErrorCode check_int_width(std::uint32_t w) {
  return (w == 1 || w == 2 || w == 4) ? 0 : err::kIllegalTypeInConversion;
}

// Stores an integer when the target's range holds it; -413 otherwise.
ErrorCode store_checked(unsigned target_code, std::uint32_t* length, std::uint8_t* target,
                        std::int64_t value) {
  const std::uint32_t w = *length;
  // Has to come before the shifts: a width of 8 would shift by 64 bits, which is undefined.
  if (check_int_width(w)) return fail(length, err::kIllegalTypeInConversion);
  // For width 2 the range is -32768 to 32767 signed and 0 to 65535 unsigned. The bounds are 64-bit
  // so that the 4-byte unsigned limit fits too.
  const std::int64_t lo = target_code == SC_UNSIGNED ? 0 : -(std::int64_t{1} << (8 * w - 1));
  const std::int64_t hi = target_code == SC_UNSIGNED ? (std::int64_t{1} << (8 * w)) - 1
                                                     : (std::int64_t{1} << (8 * w - 1)) - 1;
  if (value < lo || value > hi) return fail(length, err::kSizeOverflowInConversion);
  store_integer(target, w, value);
  return 0;
}

// Copy rule of BINARY and CHAR targets: what fits, the rest zero bytes.
ErrorCode copy_fixed(std::uint32_t* length, std::uint8_t* target, Bytes src) {
  // The length leaves as the bytes copied, not as the padded size: 3 bytes into 8 add five zeros
  // and report 3. Callers that still need the width have to save it first.
  const std::size_t cap = *length;
  const std::size_t n = src.second < cap ? src.second : cap;
  std::memmove(target, src.first, n);
  std::memset(target + n, 0, cap - n);
  *length = static_cast<std::uint32_t>(n);
  return src.second > cap ? err::kValueTruncated : 0;
}

// Copy rule of OBJNAME and CSTRING targets: room for the terminator.
ErrorCode copy_terminated(std::uint32_t* length, std::uint8_t* target, Bytes src) {
  const std::size_t cap = *length;
  // With no byte for the terminator nothing can be written, and cap - 1 would wrap.
  if (cap == 0) return src.second ? err::kValueTruncated : 0;
  // Zeroing the last byte first terminates text that fills the room as well: 7 characters into 5
  // bytes keep 4 plus the zero.
  target[cap - 1] = 0;
  const std::size_t room = cap - 1;
  const std::size_t n = src.second < room ? src.second : room;
  std::memmove(target, src.first, n);
  if (n < room) target[n] = 0;
  *length = static_cast<std::uint32_t>(n);
  return src.second > room ? err::kValueTruncated : 0;
}

// Copy rule of VARBIN and VARCHAR targets: the capacity includes the count.
ErrorCode copy_counted(unsigned target_code, std::uint32_t* length, std::uint8_t* target,
                       Bytes src) {
  const std::size_t cap = *length;
  // Too small for the count itself, so nothing is written.
  if (cap < 2) {
    *length = 0;
    return src.second ? err::kValueTruncated : 0;
  }
  const std::size_t room = cap - 2;
  const std::size_t n = src.second < room ? src.second : room;
  // The data moves before the count is written, so a source that starts at target is not
  // overwritten before it is copied.
  std::memmove(target + 2, src.first, n);
  set_counted_length(target, static_cast<std::uint16_t>(n));
  // A zero follows the text when a byte is spare; neither the count nor the length includes it.
  if (target_code == SC_VARCHAR && n < room) target[2 + n] = 0;
  *length = static_cast<std::uint32_t>(n + 2);
  return src.second > room ? err::kValueTruncated : 0;
}

// The text form of a number, boolean, decimal or date value into out.
ErrorCode value_text(unsigned source_code, std::uint32_t* length, std::uint8_t* out,
                     std::uint32_t source_length, unsigned source_scale, const std::uint8_t* source) {
  switch (source_code) {
    case SC_BOOLEAN: return boolean_to_text(length, 0, out, source_length, source_scale, source);
    case SC_UNSIGNED: return unsigned_to_text(length, 0, out, source_length, source_scale, source);
    case SC_SIGNED: return signed_to_text(length, 0, out, source_length, source_scale, source);
    case SC_FLOAT: return float_to_text(length, 0, out, source_length, source_scale, source);
    case SC_MONEY: return money_to_text(length, 0, out, source_length, source_scale, source);
    case SC_DECIMAL: return decimal_to_text(length, 0, out, source_length, source_scale, source);
    default:
      // Date sources have no fixed routine here. The one registered for CHAR serves every text
      // target, and the caller adds the count or the terminator.
      if (ConversionRoutine r = datetime_conversion(source_code, SC_CHAR))
        return r(length, 0, out, source_length, source_scale, source);
      return fail(length, err::kNotImplemented);
  }
}

unsigned justify_class(unsigned source_code) {
  if (source_code >= SC_BINARY && source_code <= SC_VARCHAR) return SC_CHAR;
  return source_code;
}

// ---- targets ----

ErrorCode to_char(unsigned s, std::uint32_t* length, std::uint8_t* target, std::uint32_t slen,
                  unsigned sscale, const std::uint8_t* src) {
  // Kept because the conversions replace *length with the text's length, and text_justify needs
  // both.
  const std::uint32_t width = *length;
  ErrorCode rc;
  if (s == SC_UNICODE) {
    const std::size_t units = unicode_units(slen, src);
    const std::size_t n = units < width ? units : width;
    // Only the low byte of each unit survives: hex 0141 becomes 41.
    for (std::size_t i = 0; i < n; ++i) target[i] = static_cast<std::uint8_t>(unit_at(src, i));
    std::memset(target + n, 0, width - n);
    // The text fills the field, so *length already equals the width and there is nothing to
    // justify.
    if (units > width) return err::kValueTruncated;
    *length = static_cast<std::uint32_t>(n);
  } else if (is_binary_code(s) && running_format().binary_as_hex) {
    const Bytes b = content(s, slen, src);
    // binary_to_hex writes digits only, so the rest of the field has to be zeroed beforehand.
    std::memset(target, 0, width);
    rc = binary_to_hex(length, 0, target, static_cast<std::uint32_t>(b.second), 0, b.first);
    if (rc < 0) return rc;
    if (rc == 0) *length = static_cast<std::uint32_t>(2 * b.second);
    // After a truncation *length is twice the source length, which exceeds the width, and
    // text_justify then does nothing.
    text_justify(SC_CHAR, width, *length, target);
    text_trim_blanks(width, target);
    return rc;
  } else if (is_binary_code(s) || is_text_code(s)) {
    rc = copy_fixed(length, target, content(s, slen, src));
    text_justify(SC_CHAR, width, *length, target);
    text_trim_blanks(width, target);
    return rc;
  } else {
    std::memset(target, 0, width);
    rc = value_text(s, length, target, slen, sscale, src);
    // An error leaves before the alignment, which would otherwise work on text that was never
    // completed.
    if (rc < 0) return rc;
    text_justify(justify_class(s), width, *length, target);
    text_trim_blanks(width, target);
    return rc;
  }
  // Reached by the UNICODE branch alone. Its class matches none of the alignment settings in
  // text_justify, so the text stays on the left.
  text_justify(SC_UNICODE, width, *length, target);
  text_trim_blanks(width, target);
  return 0;
}

ErrorCode to_varchar(unsigned s, std::uint32_t* length, std::uint8_t* target, std::uint32_t slen,
                     unsigned sscale, const std::uint8_t* src) {
  const std::uint32_t cap = *length;
  ErrorCode rc;
  // These two are copied as they are, without the trimming that other sources get at the end.
  if (s == SC_CHAR || s == SC_VARCHAR) return copy_counted(SC_VARCHAR, length, target, content(s, slen, src));
  // The count needs two bytes; past this test cap - 2 cannot wrap.
  if (cap < 2) return fail(length, err::kValueTruncated);
  // Starts as the capacity for text and ends as the length each branch reports, which the shared
  // tail uses for the count.
  std::uint32_t room = cap - 2;
  if (s == SC_UNICODE) {
    const std::size_t units = unicode_units(slen, src);
    const std::size_t n = units < room ? units : room;
    for (std::size_t i = 0; i < n; ++i) target[2 + i] = static_cast<std::uint8_t>(unit_at(src, i));
    if (n < room) target[2 + n] = 0;
    room = static_cast<std::uint32_t>(n);
    rc = units > n ? err::kValueTruncated : 0;
  } else if (is_binary_code(s) && running_format().binary_as_hex) {
    const Bytes b = content(s, slen, src);
    rc = binary_to_hex(&room, 0, target + 2, static_cast<std::uint32_t>(b.second), 0, b.first);
    if (rc < 0) return fail(length, rc);
    if (rc == 0) {
      room = static_cast<std::uint32_t>(2 * b.second);
      if (room < cap - 2) target[2 + room] = 0;
    }
  } else if (is_binary_code(s) || is_text_code(s)) {
    const Bytes b = content(s, slen, src);
    rc = copy_counted(SC_VARCHAR, length, target, b);
    // The capacity is at least 2 here, so copy_counted has set *length to at least 2 and the
    // subtraction cannot wrap. The tail then writes the count again from room.
    room = *length - 2;
  } else {
    rc = value_text(s, &room, target + 2, slen, sscale, src);
    if (rc < 0) return fail(length, rc);
  }
  set_counted_length(target, static_cast<std::uint16_t>(room));
  text_trim_blanks(room, target + 2);
  *length = room + 2;
  return rc;
}

ErrorCode to_terminated(unsigned s, std::uint32_t* length, std::uint8_t* target,
                        std::uint32_t slen, unsigned sscale, const std::uint8_t* src) {
  const std::uint32_t cap = *length;
  if (s == SC_UNICODE) {
    const std::size_t units = unicode_units(slen, src);
    if (cap == 0) return units ? err::kValueTruncated : 0;
    const std::size_t room = cap - 1;
    const std::size_t n = units < room ? units : room;
    for (std::size_t i = 0; i < n; ++i) target[i] = static_cast<std::uint8_t>(unit_at(src, i));
    // n is at most cap - 1, so the terminator has a place even when the text was cut.
    target[n] = 0;
    target[cap - 1] = 0;
    *length = static_cast<std::uint32_t>(n);
    return units > room ? err::kValueTruncated : 0;
  }
  if (is_binary_code(s) || is_text_code(s)) {
    const ErrorCode rc = copy_terminated(length, target, content(s, slen, src));
    if (is_text_code(s)) text_pad_blanks(*length, target);
    return rc;
  }
  // A zero capacity would make cap - 1 below wrap to a huge room.
  if (cap == 0) return fail(length, err::kSizeOverflowInConversion);
  target[cap - 1] = 0;
  // One byte is held back from value_text, so the terminator fits after text that uses all the
  // room.
  std::uint32_t room = cap - 1;
  const ErrorCode rc = value_text(s, &room, target, slen, sscale, src);
  if (rc < 0) return fail(length, rc);
  if (room < cap) target[room] = 0;
  *length = room;
  return rc;
}

ErrorCode to_boolean(unsigned s, std::uint32_t* length, std::uint8_t* target, std::uint32_t slen,
                     unsigned sscale, const std::uint8_t* src) {
  *length = 1;
  switch (s) {
    case SC_BINARY:
    case SC_VARBINARY: {
      const Bytes b = content(s, slen, src);
      // Binary data must be exactly one byte, which is taken over unchanged and not reduced to 0
      // or 1.
      if (b.second != 1) return fail(length, err::kBinarySizeIncorrect);
      target[0] = b.first[0];
      return 0;
    }
    case SC_UNSIGNED:
    case SC_SIGNED:
      if (check_int_width(slen)) return fail(length, err::kIllegalTypeInConversion);
      target[0] = read_int(s, slen, src) != 0;
      return 0;
    case SC_FLOAT:
      if (slen != 4 && slen != 8) return fail(length, err::kIllegalTypeInConversion);
      target[0] = read_double(slen, src) != 0.0;  // negative zero compares equal to zero
      return 0;
    case SC_MONEY:
    case SC_DECIMAL:
      // Needs no decoding: a decimal counts as false only if every byte is zero.
      target[0] = !bytes_all_zero(slen, src);
      return 0;
    case SC_BOOLEAN:
      target[0] = src[0];
      return 0;
    default: {
      const Bytes b = content(s, slen, src);
      return text_to_boolean(length, sscale, target, static_cast<std::uint32_t>(b.second), 0, b.first);
    }
  }
}

ErrorCode to_integer(unsigned t, unsigned s, std::uint32_t* length, std::uint8_t* target,
                     std::uint32_t slen, unsigned sscale, const std::uint8_t* src) {
  switch (s) {
    case SC_BINARY:
    case SC_VARBINARY: {
      // Binary data is read as a network-order integer of 1, 2 or 4 bytes, and the target's code
      // decides the sign: FF FE is -2 for SIGNED and 65534 for UNSIGNED. The target's width is a
      // separate matter, so 65534 fails with an overflow in a 1-byte target.
      const Bytes b = content(s, slen, src);
      std::int64_t v;
      if (b.second == 1) {
        v = t == SC_SIGNED ? static_cast<std::int8_t>(b.first[0]) : b.first[0];
      } else if (b.second == 2) {
        const std::uint16_t u = static_cast<std::uint16_t>(b.first[0] << 8 | b.first[1]);
        v = t == SC_SIGNED ? static_cast<std::int16_t>(u) : u;
      } else if (b.second == 4) {
        const std::uint32_t u = static_cast<std::uint32_t>(b.first[0]) << 24 |
                                static_cast<std::uint32_t>(b.first[1]) << 16 |
                                static_cast<std::uint32_t>(b.first[2]) << 8 | b.first[3];
        v = t == SC_SIGNED ? static_cast<std::int32_t>(u) : static_cast<std::int64_t>(u);
      } else {
        return fail(length, err::kBinarySizeIncorrect);
      }
      return store_checked(t, length, target, v);
    }
    case SC_BOOLEAN: return store_checked(t, length, target, src[0]);
    case SC_UNSIGNED:
    case SC_SIGNED:
      if (check_int_width(slen)) return fail(length, err::kIllegalTypeInConversion);
      return store_checked(t, length, target, read_int(s, slen, src));
    case SC_FLOAT: {
      if (slen != 4 && slen != 8) return fail(length, err::kIllegalTypeInConversion);
      const double d = read_double(slen, src);
      // Comes first because a NaN would also fail the next test and be reported as an overflow.
      if (std::isnan(d)) return fail(length, err::kFloatNotANumber);
      // Casting a double outside the 64-bit range is undefined; 9.2e18 lies just under the limit
      // of about 9.223e18.
      if (!(std::fabs(d) < 9.2e18)) return fail(length, err::kSizeOverflowInConversion);
      // The cast cuts toward zero, so 2.9 becomes 2 and -2.9 becomes -2, before the target's range
      // is checked.
      return store_checked(t, length, target, static_cast<std::int64_t>(d));
    }
    case SC_MONEY:
    case SC_DECIMAL: return decimal_to_integer_of(t, length, target, slen, sscale, src);
    default:
      if (is_text_code(s)) {
        const Bytes b = content(s, slen, src);
        return text_to_integer_of(t, length, target, static_cast<std::uint32_t>(b.second), b.first);
      }
      return fail(length, err::kIllegalConversion);
  }
}

ErrorCode to_float(unsigned s, std::uint32_t* length, std::uint8_t* target, std::uint32_t slen,
                   unsigned sscale, const std::uint8_t* src) {
  const std::uint32_t w = *length;
  if (is_binary_code(s)) {
    const Bytes b = content(s, slen, src);
    // Source and target widths may differ: a 4-byte image can fill an 8-byte target, because the
    // value passes through a double.
    if ((b.second != 4 && b.second != 8) || (w != 4 && w != 8))
      return fail(length, err::kBinarySizeIncorrect);
    std::uint8_t host[8];
    for (std::size_t i = 0; i < b.second; ++i) host[i] = b.first[b.second - 1 - i];
    write_double(w, target, read_double(static_cast<std::uint32_t>(b.second), host));
    return 0;
  }
  if (is_text_code(s)) {
    const Bytes b = content(s, slen, src);
    return text_to_float(length, 0, target, static_cast<std::uint32_t>(b.second), 0, b.first);
  }
  if (s == SC_MONEY || s == SC_DECIMAL) return decimal_to_float(length, 0, target, slen, sscale, src);
  // Text and decimal sources have left by now with length handed on to their routines; the direct
  // stores below depend on this test.
  if (w != 4 && w != 8) return fail(length, err::kIllegalTypeInConversion);
  switch (s) {
    case SC_BOOLEAN: write_double(w, target, src[0]); return 0;
    case SC_UNSIGNED:
    case SC_SIGNED:
      if (check_int_width(slen)) return fail(length, err::kIllegalTypeInConversion);
      write_double(w, target, static_cast<double>(read_int(s, slen, src)));
      return 0;
    case SC_FLOAT:
      if (slen != 4 && slen != 8) return fail(length, err::kIllegalTypeInConversion);
      write_double(w, target, read_double(slen, src));
      return 0;
    default:
      return fail(length, err::kIllegalConversion);
  }
}

ErrorCode to_decimal(unsigned t, unsigned s, std::uint32_t* length, std::uint8_t* target,
                     std::uint32_t slen, unsigned tscale, unsigned sscale, const std::uint8_t* src) {
  switch (s) {
    case SC_BINARY:
    case SC_VARBINARY: {
      const Bytes b = content(s, slen, src);
      // A longer source is accepted, but only its first *length bytes are checked and copied. The
      // check precedes the move, so an invalid decimal does not reach the target.
      if (b.second < *length) return fail(length, err::kBinarySizeIncorrect);
      if (!decimal_check_binary(*length, b.first)) return fail(length, err::kInvalidBinaryDecimal);
      std::memmove(target, b.first, *length);
      return 0;
    }
    // Integers and floats have no scale of their own, so 0 is passed for the source.
    case SC_SIGNED: return signed_to_decimal(length, tscale, target, slen, 0, src);
    case SC_UNSIGNED: return unsigned_to_decimal(length, tscale, target, slen, 0, src);
    case SC_FLOAT: return float_to_decimal(length, tscale, target, slen, 0, src);
    case SC_MONEY:
    case SC_DECIMAL: return decimal_rescale(length, tscale, target, slen, sscale, src);
    // Only text codes get here: the matrix has no UNICODE or BOOLEAN cell with a decimal target.
    default: {
      const Bytes b = content(s, slen, src);
      const auto n = static_cast<std::uint32_t>(b.second);
      return t == SC_MONEY ? money_parse(length, tscale, target, n, 0, b.first)
                           : decimal_parse(length, tscale, target, n, 0, b.first);
    }
  }
}

ErrorCode to_unicode(unsigned s, std::uint32_t* length, std::uint8_t* target, std::uint32_t slen,
                     const std::uint8_t* src) {
  const std::size_t cap = *length;
  if (cap < 2) return fail(length, err::kSizeOverflowInConversion);
  const Bytes b = content(s, slen, src);
  const bool binary = is_binary_code(s);
  // Binary data is taken as ready-made units of two bytes, high byte first; an odd last byte is
  // dropped.
  const std::size_t units = binary ? b.second / 2 : b.second;
  // One unit is held back for the terminator: 10 bytes take 4 units, and the length reported is 2
  // * 4 + 2 = 10, terminator included.
  const std::size_t room = cap / 2 - 1;
  const std::size_t n = units < room ? units : room;
  for (std::size_t i = 0; i < n; ++i) {
    // A zero byte inside text becomes a blank, because a zero unit would end the Unicode text
    // there.
    std::uint16_t u = binary ? static_cast<std::uint16_t>(b.first[2 * i] << 8 | b.first[2 * i + 1])
                             : (b.first[i] ? b.first[i] : ' ');
    std::memcpy(target + 2 * i, &u, 2);
  }
  std::memset(target + 2 * n, 0, 2);
  *length = static_cast<std::uint32_t>(2 * n + 2);
  return units > n ? err::kValueTruncated : 0;
}

// BINARY (counted = false) and VARBIN targets.
ErrorCode to_bytes(unsigned t, unsigned s, std::uint32_t* length, std::uint8_t* target,
                   std::uint32_t slen, const std::uint8_t* src) {
  const bool counted = t == SC_VARBINARY;
  if (counted && *length < 2) {
    *length = 0;
    return slen ? err::kValueTruncated : 0;
  }
  std::uint8_t* data = counted ? target + 2 : target;
  const std::uint32_t cap = counted ? *length - 2 : *length;
  // Common exit that sets the count and the length. A BINARY target may report more than it holds:
  // 10 bytes into 6 give length 10 and a truncation code. A VARBIN reports the stored bytes plus
  // 2, since its count has to match its data.
  auto finish = [&](std::size_t produced, ErrorCode rc) {
    if (counted) set_counted_length(target, static_cast<std::uint16_t>(produced));
    *length = static_cast<std::uint32_t>(counted ? produced + 2 : produced);
    return rc;
  };
  // Declared outside the switch because b may point into it when the shared copy at the end runs.
  std::uint8_t image[8];
  Bytes b;
  switch (s) {
    case SC_UNICODE: {
      const std::size_t units = unicode_units(slen, src);
      // Only whole units are stored, high byte first, which is the order to_unicode reads back.
      const std::size_t n = units < cap / 2 ? units : cap / 2;
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t u = unit_at(src, i);
        data[2 * i] = static_cast<std::uint8_t>(u >> 8);
        data[2 * i + 1] = static_cast<std::uint8_t>(u);
      }
      return finish(2 * n, units > n ? err::kValueTruncated : 0);
    }
    case SC_CHAR:
    case SC_VARCHAR:
      b = content(s, slen, src);
      if (running_format().binary_as_hex) {
        std::uint32_t produced = cap;
        const ErrorCode rc = hex_to_binary(&produced, 0, data, static_cast<std::uint32_t>(b.second), 0, b.first);
        if (rc < 0) return fail(length, rc);
        // A nonzero code at this point means that the bytes were cut, so the target is full;
        // otherwise every two digits gave one byte.
        const std::size_t n = rc ? cap : b.second / 2;
        text_pad_blanks(n, data);
        return finish(n, rc);
      } else {
        const std::size_t n = b.second < cap ? b.second : cap;
        std::memmove(data, b.first, n);
        if (!counted) std::memset(data + n, 0, cap - n);
        text_pad_blanks(b.second > cap ? cap : n, data);
        return finish(counted ? n : b.second, b.second > cap ? err::kValueTruncated : 0);
      }
    case SC_UNSIGNED:
    case SC_SIGNED:
      if (check_int_width(slen)) return fail(length, err::kIllegalTypeInConversion);
      // Numbers go out in network order, the form to_integer reads back. A 4-byte SIGNED 1 into
      // BINARY 6 gives 00 00 00 01 00 00 with length 4.
      b = {image, integer_image(s, slen, src, image)};
      break;
    case SC_FLOAT:
      if (slen != 4 && slen != 8) return fail(length, err::kIllegalTypeInConversion);
      b = {image, float_image(slen, src, image)};
      break;
    default:  // BINARY, VARBIN, OBJNAME, CSTRING, BOOLEAN, MONEY, DECIMAL
      b = content(s, slen, src);
      break;
  }
  const std::size_t n = b.second < cap ? b.second : cap;
  std::memmove(data, b.first, n);
  if (!counted) std::memset(data + n, 0, cap - n);
  return finish(counted ? n : b.second, b.second > cap ? err::kValueTruncated : 0);
}

// The same code (BOOLEAN, TIME, DATE, TIMESTAMP): the bytes.
ErrorCode same_code_copy(std::uint32_t* length, std::uint8_t* target, std::uint32_t slen,
                         const std::uint8_t* src) {
  // These values are copied whole, so a different length is an error; nothing is cut or padded.
  if (slen != *length) return fail(length, err::kBinarySizeIncorrect);
  std::memmove(target, src, slen);
  return 0;
}

// Relies on TIME, DATE and TIMESTAMP having consecutive codes.
bool is_datetime_code(unsigned c) { return c >= SC_TIME && c <= SC_TIMESTAMP; }

// Cells with a TIME, DATE or TIMESTAMP side other than the same code: the
// date code's routine, wrapped by the rules of the text, VARBIN and integer
// codes on the other side.
ErrorCode convert_datetime(unsigned s, unsigned t, std::uint32_t* length, unsigned tscale,
                           std::uint8_t* target, std::uint32_t slen, unsigned sscale,
                           const std::uint8_t* src) {
  // Looked up for the exact pair, so a pair without a routine is refused even for a text target,
  // although the text functions below do their own lookup for CHAR.
  const ConversionRoutine r = datetime_conversion(s, t);
  if (!r) return fail(length, err::kNotImplemented);
  switch (t) {
    case SC_OBJNAME:
    case SC_CSTRING: return to_terminated(s, length, target, slen, sscale, src);
    case SC_CHAR: return to_char(s, length, target, slen, sscale, src);
    case SC_VARCHAR: return to_varchar(s, length, target, slen, sscale, src);
    case SC_BINARY:
    case SC_VARBINARY: {
      const bool counted = t == SC_VARBINARY;
      if (counted && *length < 2) return fail(length, err::kValueTruncated);
      const std::uint32_t room = counted ? *length - 2 : *length;
      std::uint32_t produced = room;
      const ErrorCode rc = r(&produced, tscale, counted ? target + 2 : target, slen, sscale, src);
      if (rc < 0) return fail(length, rc);
      // The routine may report more than fits, so the count is held to the room and does not claim
      // bytes beyond the target.
      if (counted) set_counted_length(target, static_cast<std::uint16_t>(produced < room ? produced : room));
      *length = counted ? produced + 2 : produced;
      return rc;
    }
    case SC_UNSIGNED:
    case SC_SIGNED: {
      // The number at 4 bytes, then stored at the target's width like any
      // other integer.
      std::uint8_t wide[4];
      std::uint32_t four = 4;
      const ErrorCode rc = r(&four, 0, wide, slen, sscale, src);
      if (rc < 0) return fail(length, rc);
      // The range is checked instead of cutting the number: 70000 for a 2-byte target fails with
      // an overflow.
      return store_checked(t, length, target, read_int(SC_SIGNED, 4, wide));
    }
    default:
      break;
  }
  // Text and binary sources are passed by their content, without count bytes or terminator, and
  // with scale 0.
  if (is_text_code(s) || is_binary_code(s)) {
    const Bytes b = content(s, slen, src);
    return r(length, tscale, target, static_cast<std::uint32_t>(b.second), 0, b.first);
  }
  return r(length, tscale, target, slen, sscale, src);
}

ErrorCode convert_pair(unsigned s, unsigned t, std::uint32_t* length, unsigned tscale,
                       std::uint8_t* target, std::uint32_t slen, unsigned sscale,
                       const std::uint8_t* src) {
  // Has to come first: a date paired with itself would otherwise go to convert_datetime and need a
  // routine for that pair.
  if (s == t && (s == SC_BOOLEAN || is_datetime_code(s))) return same_code_copy(length, target, slen, src);
  if (is_datetime_code(s) || is_datetime_code(t))
    return convert_datetime(s, t, length, tscale, target, slen, sscale, src);
  // Neither side is a date from here on, and the target's code alone picks the function.
  switch (t) {
    case SC_UNICODE: return to_unicode(s, length, target, slen, src);
    case SC_BINARY:
    case SC_VARBINARY: return to_bytes(t, s, length, target, slen, src);
    case SC_OBJNAME:
    case SC_CSTRING: return to_terminated(s, length, target, slen, sscale, src);
    case SC_CHAR: return to_char(s, length, target, slen, sscale, src);
    case SC_VARCHAR: return to_varchar(s, length, target, slen, sscale, src);
    case SC_BOOLEAN: return to_boolean(s, length, target, slen, sscale, src);
    case SC_UNSIGNED:
    case SC_SIGNED: return to_integer(t, s, length, target, slen, sscale, src);
    case SC_FLOAT: return to_float(s, length, target, slen, sscale, src);
    case SC_MONEY:
    case SC_DECIMAL: return to_decimal(t, s, length, target, slen, tscale, sscale, src);
    default: return fail(length, err::kIllegalConversion);
  }
}

// Occupancy: row = source code, column = target code, bit (target - 1).
constexpr std::uint16_t kOccupied[17] = {
    0,
    0b0000000001111110,  // UNICODE
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,  // BINARY .. VARCHAR
    0b0011101011111110,  // TIME: BIN..VCHR, TIME, TS, UNS, SIG, FLT
    0b0011101101111110,  // DATE: BIN..VCHR, DATE, TS, UNS, SIG, FLT
    0b0011101111111110,  // TIMESTAMP: BIN..VCHR, TIME, DATE, TS, UNS, SIG, FLT
    0b0011110001111110,  // BOOLEAN: BIN..VCHR, BOOL, UNS, SIG, FLT
    0xFFFE,              // UNSIGNED: all but UNICODE
    0xFFFE,              // SIGNED
    0xFFFE,              // FLOAT
    0b1111110001111110,  // MONEY: BIN..VCHR, BOOL, UNS, SIG, FLT, MON, DEC
    0b1111110001111110,  // DECIMAL
};

// Codes start at 1, so row and column 0 stay empty. BOOLEAN to MONEY is row 11, column 15: bit 14
// is 0, so the cell has no routine.
constexpr bool occupied(std::size_t s, std::size_t t) {
  return s >= 1 && s <= 16 && t >= 1 && t <= 16 && ((kOccupied[s] >> (t - 1)) & 1) != 0;
}

// Binds one pair of codes into a function that fits ConversionRoutine, whose arguments do not name
// the codes.
template <unsigned S, unsigned T>
ErrorCode cell(std::uint32_t* length, unsigned tscale, std::uint8_t* target, std::uint32_t slen,
               unsigned sscale, const std::uint8_t* src) {
  return convert_pair(S, T, length, tscale, target, slen, sscale, src);
}

template <std::size_t... I>
constexpr std::array<ConversionRoutine, 17 * 17> build_matrix(std::index_sequence<I...>) {
  return {(occupied(I / 17, I % 17) ? &cell<I / 17, I % 17> : nullptr)...};
}

// Built at compile time and constant, so it can be read from any thread without setup.
constexpr std::array<ConversionRoutine, 17 * 17> kMatrix = build_matrix(std::make_index_sequence<17 * 17>{});

}  // namespace

ConversionRoutine conversion_matrix(unsigned source_code, unsigned target_code) {
  // Codes outside 1 to 16 would index a wrong cell or leave the table. They give null just as an
  // empty cell does, and the caller has to test for it.
  if (source_code < 1 || source_code > 16 || target_code < 1 || target_code > 16) return nullptr;
  return kMatrix[source_code * 17 + target_code];
}

ErrorCode convert_by_matrix(TypeWord target_type, std::uint8_t* target_null, std::uint8_t* target,
                            TypeWord source_type, std::uint8_t source_null,
                            const std::uint8_t* source) {
  clear_last_conversion_code();
  *target_null = source_null;
  // For a NULL source only the indicator is set; the target's bytes stay as they were.
  if (source_null) return 0;
  ConversionRoutine r = conversion_matrix(type_storage(source_type), type_storage(target_type));
  if (!r) return set_conversion_code(err::kIllegalConversion);
  // A local copy: the length produced ends here, and callers get only the code and the target's
  // bytes.
  std::uint32_t length = type_length(target_type);
  const ErrorCode rc = r(&length, type_scale(target_type), target, type_length(source_type),
                         type_scale(source_type), source);
  // Replaces whatever the routines left, so the stored code and the returned one agree.
  return set_conversion_code(rc);
}

void text_justify(unsigned klass, std::uint32_t width, std::uint32_t used, std::uint8_t* buffer) {
  // Nothing can be aligned when the text fills the field, and the test also keeps width - used
  // from wrapping.
  if (used >= width) return;
  const FormatParameterBlock& f = running_format();
  // Trailing blanks and zeros are not part of the text to align. Width 8 with 42 and a blank, used
  // = 3: end becomes 2, and on the right the text moves to offset 6 with six fill characters in
  // front.
  std::uint32_t end = used;
  while (end > 0 && (buffer[end - 1] == ' ' || buffer[end - 1] == 0)) buffer[--end] = 0;
  bool left;
  // Codes 4 to 7 are the text types, 8 to 10 the dates and 12 to 16 the numbers; BOOLEAN, 11,
  // follows the text setting.
  if ((klass >= 4 && klass <= 7) || klass == 11) left = f.justify_text_left;
  else if (klass >= 8 && klass <= 10) left = f.justify_dates_left;
  else if (klass >= 12 && klass <= 16) left = f.justify_numbers_left;
  else left = true;
  const std::uint8_t fill = f.fill_char;
  if (left) {
    // On the right-hand side of the text a blank fill is stored as zero bytes, the usual padding
    // of a fixed field; other fill characters are written as they are.
    std::memset(buffer + used, fill == ' ' ? 0 : fill, width - used);
  } else {
    // The two ranges can overlap, and the move has to precede the fill, which overwrites the
    // text's old place.
    std::memmove(buffer + (width - end), buffer, end);
    std::memset(buffer, fill, width - end);
  }
}

ErrorCode hex_to_binary(std::uint32_t* length, unsigned, std::uint8_t* target,
                        std::uint32_t source_length, unsigned, const std::uint8_t* source) {
  const std::uint32_t cap = *length;
  // Two digits make a byte, so an odd length is refused and not padded.
  if (source_length % 2) return fail(length, err::kInvalidHexText);
  auto nibble = [](std::uint8_t c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  // All digits are checked before any byte is written, even those that would be cut, so bad text
  // leaves the target unchanged.
  for (std::uint32_t i = 0; i < source_length; ++i)
    if (nibble(source[i]) < 0) return fail(length, err::kInvalidHexText);
  // The length reports this full count even if fewer bytes fit: 1Af0 gives 1A F0 and length 2, and
  // with room for one byte it gives 1A, still length 2 and a truncation code.
  const std::uint32_t bytes = source_length / 2;
  const std::uint32_t n = bytes < cap ? bytes : cap;
  for (std::uint32_t i = 0; i < n; ++i)
    target[i] = static_cast<std::uint8_t>(nibble(source[2 * i]) << 4 | nibble(source[2 * i + 1]));
  std::memset(target + n, 0, cap - n);
  *length = bytes;
  return bytes > cap ? err::kValueTruncated : 0;
}

ErrorCode binary_to_hex(std::uint32_t* length, unsigned, std::uint8_t* target,
                        std::uint32_t source_length, unsigned, const std::uint8_t* source) {
  static const char kDigits[] = "0123456789ABCDEF";
  const std::uint32_t cap = *length;
  // Only whole bytes are written, two digits each: room for 5 characters takes 2 bytes as 4
  // digits. The length reported is again what the whole source needs.
  const std::uint32_t n = source_length <= cap / 2 ? source_length : cap / 2;
  for (std::uint32_t i = 0; i < n; ++i) {
    target[2 * i] = static_cast<std::uint8_t>(kDigits[source[i] >> 4]);
    target[2 * i + 1] = static_cast<std::uint8_t>(kDigits[source[i] & 15]);
  }
  *length = 2 * source_length;
  return n < source_length ? err::kValueTruncated : 0;
}

// Fills in the length of a target declared with length 0; a given length stays, and an equal code
// takes over the source's type. With data at hand the actual length is used, otherwise the most
// that the source's type allows.
TypeWord conversion_target_type(TypeWord target, TypeWord source, bool source_null,
                                const std::uint8_t* data) {
  const unsigned t = type_storage(target);
  const unsigned s = type_storage(source);
  const std::uint32_t slen = type_length(source);
  const bool has_data = !source_null && data != nullptr;
  const bool hex = running_format().binary_as_hex;
  switch (t) {
    case SC_UNICODE:
    case SC_BINARY:
    case SC_VARBINARY:
    case SC_LONGBIN: {
      if (type_length(target) != 0) return target;
      if (s == t) return source;
      std::uint32_t n;
      // Without data the declared length counts, less the source's own overhead: two count bytes,
      // a terminator byte or a terminator unit.
      switch (s) {
        case SC_UNICODE: n = has_data ? 2 * static_cast<std::uint32_t>(unicode_units(slen, data)) : (slen >= 2 ? slen - 2 : 0); break;
        case SC_VARBINARY:
        case SC_VARCHAR: n = has_data ? counted_length(data) : (slen >= 2 ? slen - 2 : 0); break;
        case SC_OBJNAME:
        case SC_CSTRING: n = has_data ? static_cast<std::uint32_t>(content(s, slen, data).second) : (slen >= 1 ? slen - 1 : 0); break;
        default: n = slen; break;
      }
      // Hex text shrinks on its way to binary, two digits to a byte, and in UNICODE each digit
      // takes two bytes, hence the 4. Eight digits are 8 or 16 source bytes and give 4 either way.
      if (hex && t != SC_UNICODE) {
        if (is_text_code(s)) n /= 2;
        else if (s == SC_UNICODE) n /= 4;
      }
      if (t == SC_VARBINARY) n += 2;
      // Each text character becomes a two-byte unit, while binary data is already counted in
      // bytes; both add a zero unit. Five characters need 12 bytes.
      if (t == SC_UNICODE) n = is_text_code(s) ? 2 * n + 2 : n + 2;
      return type_with_length(target, n);
    }
    case SC_OBJNAME:
    case SC_CSTRING:
    case SC_CHAR:
    case SC_VARCHAR:
    case SC_LONGCHAR: {
      if (type_length(target) != 0) return target;
      if (s == t) return source;
      std::uint32_t n = value_display_width(source, !has_data, data);
      if (hex && is_binary_code(s)) n *= 2;
      if (t == SC_OBJNAME || t == SC_CSTRING) n += 1;
      // Two bytes for the count and one spare, in which the zero after the text fits.
      if (t == SC_VARCHAR) n += 3;
      return type_with_length(target, n);
    }
    case SC_TIME:
    case SC_DATE:
    case SC_TIMESTAMP:
    case SC_BOOLEAN:
    case SC_UNSIGNED:
    case SC_SIGNED:
    case SC_FLOAT:
      return target;
    case SC_MONEY:
    case SC_DECIMAL:
      return decimal_type_for_value(target, source, has_data ? data : nullptr);
    // A GENERIC target takes on the source's type, length included.
    case SC_GENERIC:
      return source;
    default:
      // The return value is a type and cannot carry the error, so the caller has to read it from
      // the last conversion code.
      set_last_conversion_code(err::kIllegalTypeInConversion);
      return target;
  }
}

}  // namespace brenvox
