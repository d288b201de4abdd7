// The conversion matrix: one routine per (source, target) pair of storage
// codes 1..16, its dispatcher and the rule that completes an unsized target
// type. Every routine works on caller-provided buffers.
#pragma once

#include <cstdint>

#include "engine/values/conversion_routine.h"
#include "engine/wire/type_word.h"

namespace brenvox {

// The routine of a pair, null where the pair cannot be converted.
ConversionRoutine conversion_matrix(unsigned source_code, unsigned target_code);

// Converts source data of source_type into target (of target_type's length).
// A NULL source gives a NULL target without touching its data. The result
// is also left in the last conversion code.
ErrorCode convert_by_matrix(TypeWord target_type, std::uint8_t* target_null,
                            std::uint8_t* target, TypeWord source_type, std::uint8_t source_null,
                            const std::uint8_t* source);

// The complete target word: a target without a length takes it from the
// source; DECIMAL and MONEY through decimal_type_for_value.
TypeWord conversion_target_type(TypeWord target, TypeWord source, bool source_null,
                                const std::uint8_t* source_data);

ErrorCode hex_to_binary(std::uint32_t* length, unsigned, std::uint8_t* target,
                        std::uint32_t source_length, unsigned, const std::uint8_t* source);
ErrorCode binary_to_hex(std::uint32_t* length, unsigned, std::uint8_t* target,
                        std::uint32_t source_length, unsigned, const std::uint8_t* source);

// Justifies a CHAR field by the class of its source (storage code; text-like
// sources pass 6, UNICODE 1) and the running format's flags and fill.
void text_justify(unsigned klass, std::uint32_t width, std::uint32_t used, std::uint8_t* buffer);

}  // namespace brenvox
