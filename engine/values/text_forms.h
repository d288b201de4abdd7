// Text forms of booleans, integers and floats, both ways. Writers put the
// text into the target (followed by a zero byte when there is room) and set
// the length to the characters written; a text that does not fit gives -413
// and length 0. Readers take plain text (a zero byte ends it).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/values/conversion_routine.h"

namespace brenvox {

ErrorCode boolean_to_text(std::uint32_t* length, unsigned, std::uint8_t* target,
                          std::uint32_t source_length, unsigned, const std::uint8_t* source);
ErrorCode unsigned_to_text(std::uint32_t* length, unsigned, std::uint8_t* target,
                           std::uint32_t source_length, unsigned, const std::uint8_t* source);
ErrorCode signed_to_text(std::uint32_t* length, unsigned, std::uint8_t* target,
                         std::uint32_t source_length, unsigned, const std::uint8_t* source);
ErrorCode float_to_text(std::uint32_t* length, unsigned, std::uint8_t* target,
                        std::uint32_t source_length, unsigned, const std::uint8_t* source);
// As float_to_text, but a value that is not finite gives its error.
ErrorCode float_text_check(std::uint32_t* length, unsigned, std::uint8_t* target,
                           std::uint32_t source_length, unsigned, const std::uint8_t* source);

ErrorCode text_to_boolean(std::uint32_t* length, unsigned, std::uint8_t* target,
                          std::uint32_t source_length, unsigned, const std::uint8_t* source);
// Target width 1, 2 or 4; the integer part is read and stored at the width.
// A value the width cannot hold gives -413 (or -10026 below the range).
ErrorCode text_to_integer(std::uint32_t* length, unsigned, std::uint8_t* target,
                          std::uint32_t source_length, unsigned, const std::uint8_t* source);
// The same, with the target's storage code deciding the range.
ErrorCode text_to_integer_of(unsigned storage, std::uint32_t* length, std::uint8_t* target,
                             std::uint32_t source_length, const std::uint8_t* source);
ErrorCode text_to_float(std::uint32_t* length, unsigned, std::uint8_t* target,
                        std::uint32_t source_length, unsigned, const std::uint8_t* source);

// Length of the significant part of a number of the storage class, or 0 when
// the text is not such a number.
std::size_t number_text_scan(unsigned storage, std::size_t length, const char* text);

// Mantissa digits, exponent and class of a double in "%.{digits-1}E" form,
// without the process locale. Returns false for a value that is not finite.
struct FloatDigits {
  bool negative;
  char digits[24];  // significant digits, no point
  int count;
  int exponent;
};
bool float_digits(double value, int significant, FloatDigits& out);

// Stores an integer at width 1, 2 or 4 in host order.
void store_integer(std::uint8_t* target, unsigned width, std::int64_t value);

}  // namespace brenvox
