// Raising the errors of a running program: record the error with its line
// and texts, set $sqlcode and $sqlcode2, and stop the program unless the
// error is a warning or ERRORCTL masks its class.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/error_codes.h"

namespace brenvox {

// The current line while a program runs, else 0.
std::uint16_t error_location();
// Records only (texts longer than the record keeps go to a detail record).
void set_error_full(ErrorCode code, std::int16_t code2, std::uint16_t line, std::int16_t origin,
                    const char* text1, const char* text2, const char* text3);
// Applies the session's error code; 1 when it stopped the program.
int finish_error(bool masking_allowed);
// The class flag of an error code, 0 for none.
std::uint32_t error_class_flag(ErrorCode code);

// The raise family; each returns 1 when the program was stopped.
int raise_error_full(ErrorCode code, std::int16_t code2, std::uint16_t line, std::int16_t origin,
                     const char* text1, const char* text2, const char* text3);
int raise_error_at(std::int32_t packed, std::uint16_t line, const char* text1, const char* text2);
int raise_error(ErrorCode code);
int raise_error_packed(std::int32_t packed);
int raise_error_text(ErrorCode code, const char* text);
int raise_error_text2(std::int32_t packed, const char* text);
int raise_error_two_texts(ErrorCode code, const char* text1, const char* text2);
int raise_error_number(ErrorCode code, long number);

// Allocation that raises "Out of memory" on failure.
void* alloc_or_raise(std::size_t size);
void* zalloc_or_raise(std::size_t size);

}  // namespace brenvox
