// The operator words that the optimizer builds and recognises, and the
// fields of an operator word beyond those of the value layer (count,
// group, negation and code are read with op_count, op_group, op_negated
// and op_code).
#pragma once

#include "engine/values/calculation.h"

namespace brenvox::sql {

namespace op_word {
constexpr OperatorWord kAnd = 0x101A0000;
constexpr OperatorWord kOr = 0x081A0000;
constexpr OperatorWord kEqual = 0x18120000;
constexpr OperatorWord kNotEqual = 0x18920000;
constexpr OperatorWord kLess = 0x10120000;
constexpr OperatorWord kRightOuterEqual = 0x28120000;  // =*
constexpr OperatorWord kIsNull = 0x48110000;
constexpr OperatorWord kIsNotNull = 0x48910000;
constexpr OperatorWord kExists = 0x50110000;
// IN is "= ANY" and NOT IN "<> ALL", over a value list or a sub-query.
constexpr OperatorWord kInList = 0x192A0000;
constexpr OperatorWord kNotInList = 0x18AA0000;
constexpr OperatorWord kNot = 0x20190000;
constexpr OperatorWord kForAll = 0x58110000;
constexpr OperatorWord kGreaterEqual = 0x10920000;
constexpr OperatorWord kLessEqual = 0x08920000;
constexpr OperatorWord kBetween = 0x38130000;
constexpr OperatorWord kLike = 0x40120000;
constexpr OperatorWord kLeftOuterEqual = 0x20120000;  // *=
constexpr OperatorWord kFullOuterEqual = 0x30120000;  // *=*
// Bit 23 negates a predicate.
constexpr OperatorWord kNegationBit = 1u << 23;
// Bit 26 marks a comparison of composite values.
constexpr OperatorWord kCompositeBit = 1u << 26;
}  // namespace op_word

// Codes of group 2 (comparisons) that the toolkit tests for.
enum ComparisonCode : unsigned { kGreaterCode = 1, kLessCode = 2, kEqualCode = 3, kNullTestCode = 9 };

// Bit 24: in group 5, set for ANY or SOME, clear for ALL.
constexpr bool op_quantified_any(OperatorWord o) { return (o >> 24) & 1; }
// Bit 25: a column compared with literals (set by predicate classification).
constexpr bool op_column_with_literals(OperatorWord o) { return (o >> 25) & 1; }
// Bit 26: a comparison of composite values.
constexpr bool op_composite(OperatorWord o) { return (o & op_word::kCompositeBit) != 0; }

// A plain `=`: two operands, no negation, quantifier or composite marker.
bool is_plain_equal(OperatorWord o);
// A plain `<`, likewise.
bool is_plain_less(OperatorWord o);
// IS NULL or IS NOT NULL.
bool is_null_test_operator(OperatorWord o);

}  // namespace brenvox::sql
