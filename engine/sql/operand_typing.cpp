// Typing the operands of a condition's operators (see operand_typing.h).
#include "engine/sql/operand_typing.h"

#include <algorithm>

#include "engine/base/error_codes.h"
#include "engine/values/conversion.h"
#include "engine/values/litcalc.h"
#include "engine/values/runtime_hooks.h"

namespace brenvox::sql {
namespace {

// The money or decimal type (of storage target) that holds every value of
// type t: its own size when it is one already, else room for its digits.
TypeWord exact_type_for(TypeWord t, unsigned target) {
  const unsigned s = type_storage(t);
  if (is_exact_number(s)) {
    const unsigned scale = type_scale(t) == kScaleUndeclared ? 0 : type_scale(t);
    return type_word_of(target, type_length(t) ? type_length(t) : 16, scale);
  }
  constexpr std::uint32_t kIntegerBytes[] = {0, 2, 3, 0, 6};  // by integer width 1, 2, 4
  const std::uint32_t width = type_length(t);
  if ((s == SC_SIGNED || s == SC_UNSIGNED) && width <= 4 && kIntegerBytes[width]) return type_word_of(target, kIntegerBytes[width]);
  return type_word_of(target, 16, 6);
}

// Whether the column's number type keeps the fraction of the other
// operand's type, so that an arithmetic operand may take the column's type.
bool keeps_fraction_of(TypeWord column, TypeWord other) {
  const unsigned cs = type_storage(column), os = type_storage(other);
  const bool column_number = is_integer_or_float(cs) || is_exact_number(cs);
  const bool other_number = is_integer_or_float(os) || is_exact_number(os);
  if (!column_number || !other_number || cs == SC_FLOAT) return true;
  if (os == SC_FLOAT) return false;
  const auto scale_of = [](TypeWord t) {
    return is_exact_number(type_storage(t)) && type_scale(t) != kScaleUndeclared ? type_scale(t) : 0u;
  };
  return scale_of(other) <= scale_of(column);
}

}  // namespace

bool balance_types(OperatorWord w, TypeWord& lt, TypeWord& rt) {
  if (!balance_operand_types(w, &lt, &rt)) return false;
  const unsigned ls = type_storage(lt), rs = type_storage(rt);
  if (ls == rs && is_integer_or_float(ls)) {
    std::uint32_t n = std::max(type_length(lt), type_length(rt));
    if (ls == SC_FLOAT && n > 8) n = 8;
    lt = rt = type_word_of(ls, n);
  }
  return true;
}

// The type a list element takes for its sub-query column. A money,
// decimal or float element keeps its type against any other number
// column, whose type could cut its fraction or would only relabel its
// digits; the dataserver compares the pair on one footing.
bool element_target(TypeWord element, TypeWord column, TypeWord& target) {
  const unsigned es = type_storage(element), cs = type_storage(column);
  target = element;
  if (es != cs) {
    if (cs == SC_OBJNAME || cs == SC_CSTRING) {
      value_raise(err::kOperationNotOnType);
      return false;
    }
    const bool keeps_fraction =
        (es == SC_FLOAT || is_exact_number(es)) && (is_integer_or_float(cs) || is_exact_number(cs));
    const bool text_or_binary = cs == SC_BINARY || cs == SC_VARBINARY || cs == SC_CHAR || cs == SC_VARCHAR;
    if (!text_or_binary && !keeps_fraction) target = column;
  } else if (is_integer_or_float(cs) && cs != SC_FLOAT) {
    target = type_with_length(element, type_length(column));
  }
  return true;
}

bool binary_operands(OperatorWord w, ValueNode& left, ValueNode& right, TypeWord& result) {
  TypeWord lt = left->type, rt = right->type;
  if (date_add_operand_types(w, &result, lt, &rt))
    return rt == right->type || (right = expr_convert(rt, std::move(right)));
  const bool lcol = is_column_ref(*left), rcol = is_column_ref(*right);
  // An operand beside a column takes the column's type (so a compared
  // literal is converted once, for the column's index), except that
  // arithmetic keeps a fraction the column's type would cut: `volume * 1.5`
  // is 18 for a volume of 12, not 12.
  const bool arithmetic = op_group(w) == kArithmetic;
  if (lcol != rcol && !(arithmetic && !keeps_fraction_of(lcol ? lt : rt, lcol ? rt : lt))) {
    const TypeWord column_type = lcol ? lt : rt;
    TypeWord& other = lcol ? rt : lt;
    const unsigned cs = type_storage(column_type), os = type_storage(other);
    const bool plus = arithmetic && op_code(w) == 1;
    // A text joined to a text column keeps its own type: the column's
    // size would pad or cut it.
    if (plus && (cs == SC_CHAR || cs == SC_VARCHAR))
      other = os == SC_CHAR || os == SC_VARCHAR ? other : type_word_of(SC_VARCHAR, 0);
    else
      other = column_type;
  }
  if (!balance_types(w, lt, rt)) {
    value_raise(err::kIllegalBinaryCombination);
    return false;
  }
  if (is_exact_number(type_storage(lt)) || is_exact_number(type_storage(rt))) {
    lt = exact_type_for(left->type, type_storage(lt));
    rt = exact_type_for(right->type, type_storage(rt));
    if (!decimal_result_type(w, &result, &lt, &rt)) return false;
  } else if (!binary_result_type(w, &result, lt, rt)) {
    return false;
  }
  if (lt != left->type && !(left = expr_convert(lt, std::move(left)))) return false;
  return rt == right->type || (right = expr_convert(rt, std::move(right)));
}

}  // namespace brenvox::sql
