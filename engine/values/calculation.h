// One operator on values whose types have been balanced: typed comparison,
// the comparison operators with their NULL rules, arithmetic, logical and
// bitwise operators, concatenation, unary operators and LIKE. Errors go to
// the last conversion code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/error_codes.h"
#include "engine/wire/type_word.h"

namespace brenvox {

using OperatorWord = std::uint32_t;

// An operator word holds the operand count in bits 16 to 18, the group in bits 19 to 22, the
// negation flag in bit 23 and the code in bits 27 to 31.
constexpr unsigned op_count(OperatorWord o) { return (o >> 16) & 7; }
constexpr unsigned op_group(OperatorWord o) { return (o >> 19) & 15; }
constexpr bool op_negated(OperatorWord o) { return (o >> 23) & 1; }
constexpr unsigned op_code(OperatorWord o) { return (o >> 27) & 31; }
// Fields are not masked, so an oversized value would spill into its neighbour. make_operator(2, 2,
// 1, true), a negated greater-than, is 20000 + 100000 + 800000 + 8000000 = 8920000 in hex.
constexpr OperatorWord make_operator(unsigned count, unsigned group, unsigned code,
                                     bool negate = false) {
  return (count << 16) | (group << 19) | (negate ? 1u << 23 : 0u) | (code << 27);
}

// A code has meaning only within its group: code 1 is addition, greater-than, OR or bitwise OR.
// value_binary_op treats the two comparison groups alike.
enum OperatorGroup : unsigned { kArithmetic = 1, kComparison = 2, kLogical = 3, kBitwise = 4,
                                kSearchComparison = 5 };

// Truth values of BOOLEAN data.
enum Truth : std::uint8_t { kFalse = 0, kTrue = 1, kUnknown = 2, kNotApplicable = 3 };

// The sign gives the order, but 0 can also mean that the types could not be compared. Clear the
// last conversion code before the call and read it afterwards to tell the two apart.
int value_compare(TypeWord left_type, const std::uint8_t* left, TypeWord right_type,
                  const std::uint8_t* right, const std::uint8_t* collation);
int compare_binary(std::size_t la, const std::uint8_t* a, std::size_t lb, const std::uint8_t* b);
int compare_text(std::size_t la, const std::uint8_t* a, std::size_t lb, const std::uint8_t* b);
// The table, if given, is indexed by raw bytes and so must cover all 256 values.
int compare_text_collated(std::size_t la, const std::uint8_t* a, std::size_t lb,
                          const std::uint8_t* b, const std::uint8_t* table);
int compare_date(const std::uint8_t* a, const std::uint8_t* b);
int compare_time(const std::uint8_t* a, const std::uint8_t* b);
int compare_timestamp(const std::uint8_t* a, const std::uint8_t* b);

// Returns a Truth value. A null argument of 0 means that the operand has a value; its bytes are
// not read if either argument is nonzero.
std::uint8_t value_compare_op(OperatorWord op, TypeWord left_type, std::uint8_t left_null,
                              const std::uint8_t* left, TypeWord right_type,
                              std::uint8_t right_null, const std::uint8_t* right,
                              const std::uint8_t* collation);

// The result buffer needs the length given in result_type, or one byte for a comparison. It stays
// unwritten when result_null comes back nonzero.
ErrorCode value_binary_op(OperatorWord op, TypeWord result_type, std::uint8_t* result_null,
                          std::uint8_t* result, TypeWord left_type, std::uint8_t left_null,
                          const std::uint8_t* left, TypeWord right_type, std::uint8_t right_null,
                          const std::uint8_t* right, const std::uint8_t* collation);
// operand_type describes the result as well, except for the NULL test, which writes a single truth
// byte.
ErrorCode value_unary_op(OperatorWord op, TypeWord operand_type, std::uint8_t* result_null,
                         std::uint8_t* result, std::uint8_t operand_null,
                         const std::uint8_t* operand);

// Joins two texts into capacity bytes; returns the length written.
std::size_t text_concat(std::size_t capacity, std::uint8_t* target, std::size_t la,
                        const std::uint8_t* a, std::size_t lb, const std::uint8_t* b);

// False can also mean a type that has no LIKE; the last conversion code tells.
bool value_like(TypeWord left_type, const std::uint8_t* left, TypeWord right_type,
                const std::uint8_t* right, const std::uint8_t* collation);
// 0 for a match of the value against the pattern ("*" any run, "?" one
// character), characters compared through the table (none: exactly).
int like_match_collated(std::size_t pattern_length, const std::uint8_t* pattern,
                        std::size_t value_length, const std::uint8_t* value, bool exact,
                        const std::uint8_t* table);
int wildcard_compare(std::size_t pattern_length, const std::uint8_t* pattern,
                     std::size_t value_length, const std::uint8_t* value, bool exact);
int wildcard_compare16(std::size_t pattern_length, const std::uint16_t* pattern,
                       std::size_t value_length, const std::uint16_t* value);

// Each index must be a Truth value, 0 to 3.
extern const std::uint8_t kTruthOr[4][4];
extern const std::uint8_t kTruthAnd[4][4];
extern const std::uint8_t kTruthXor[4][4];
extern const std::uint8_t kTruthNot[4];

}  // namespace brenvox
