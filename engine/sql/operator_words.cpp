// Tests on operator words that decide the optimizer's rewriting rules.
#include "engine/sql/operator_words.h"

namespace brenvox::sql {
namespace {

bool is_plain_comparison(OperatorWord o, unsigned code) {
  return op_count(o) == 2 && op_group(o) == kComparison && !op_negated(o) && !op_quantified_any(o) &&
         !op_composite(o) && op_code(o) == code;
}

}  // namespace

bool is_plain_equal(OperatorWord o) { return is_plain_comparison(o, kEqualCode); }
bool is_plain_less(OperatorWord o) { return is_plain_comparison(o, kLessCode); }

bool is_null_test_operator(OperatorWord o) {
  return op_count(o) == 1 && op_group(o) == kComparison && op_code(o) == kNullTestCode;
}

}  // namespace brenvox::sql
