// Conversions of DECIMAL and MONEY values (packed decimal, see bcd.h) to
// and from text, integers, floats and each other, with the conversion
// routine signature; and the type of an unsized decimal target.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/values/conversion_routine.h"
#include "engine/values/format_params.h"
#include "engine/wire/type_word.h"

namespace brenvox {

ErrorCode decimal_to_text(std::uint32_t* length, unsigned, std::uint8_t* target,
                          std::uint32_t source_length, unsigned source_scale,
                          const std::uint8_t* source);
ErrorCode money_to_text(std::uint32_t* length, unsigned, std::uint8_t* target,
                        std::uint32_t source_length, unsigned source_scale,
                        const std::uint8_t* source);
ErrorCode decimal_parse(std::uint32_t* length, unsigned target_scale, std::uint8_t* target,
                        std::uint32_t source_length, unsigned, const std::uint8_t* source);
ErrorCode money_parse(std::uint32_t* length, unsigned target_scale, std::uint8_t* target,
                      std::uint32_t source_length, unsigned, const std::uint8_t* source);
// The target's storage code decides the integer range; a value the target
// cannot hold gives -413.
ErrorCode decimal_to_integer_of(unsigned storage, std::uint32_t* length, std::uint8_t* target,
                                std::uint32_t source_length, unsigned source_scale,
                                const std::uint8_t* source);
ErrorCode signed_to_decimal(std::uint32_t* length, unsigned target_scale, std::uint8_t* target,
                            std::uint32_t source_length, unsigned, const std::uint8_t* source);
ErrorCode unsigned_to_decimal(std::uint32_t* length, unsigned target_scale, std::uint8_t* target,
                              std::uint32_t source_length, unsigned, const std::uint8_t* source);
ErrorCode decimal_to_float(std::uint32_t* length, unsigned, std::uint8_t* target,
                           std::uint32_t source_length, unsigned source_scale,
                           const std::uint8_t* source);
ErrorCode float_to_decimal(std::uint32_t* length, unsigned target_scale, std::uint8_t* target,
                           std::uint32_t source_length, unsigned, const std::uint8_t* source);
ErrorCode decimal_rescale(std::uint32_t* length, unsigned target_scale, std::uint8_t* target,
                          std::uint32_t source_length, unsigned source_scale,
                          const std::uint8_t* source);

// Digits of a non-negative packed number as text in the number format;
// returns the characters written, or -1 when they do not fit.
long decimal_digits_to_text(std::size_t capacity, char* buffer, std::size_t n, unsigned scale,
                            const std::uint8_t* digits, const NumberFormat& format);
// Reads a number (optional sign, digits with separators, point, fraction)
// into n bytes at scale; consumed gets the characters read. Returns 0,
// 12107 when fraction digits were dropped, or an error.
ErrorCode decimal_digits_parse(std::size_t n, unsigned scale, std::uint8_t* target,
                               std::size_t text_length, const char* text,
                               const NumberFormat& format, std::size_t& consumed);

// The complete DECIMAL or MONEY word for a conversion from the source (data
// may be null); an error goes to the last conversion code.
TypeWord decimal_type_for_value(TypeWord target, TypeWord source, const std::uint8_t* data);

}  // namespace brenvox
