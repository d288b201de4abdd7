/*
 * Converts value records from one storage type to another and evaluates unary and binary operators
 * on them. A conversion first tries to keep or retype the record, then the scaled integer form for
 * DECIMAL and MONEY, then the general matrix conversion. A binary operator tries an inline path
 * for numbers and the scaled form before general_binary_op, which balances the operand types,
 * converts both sides, derives the result type and computes. Routines that consume a record
 * release it on failure too, so a caller must not touch an operand afterwards. Conversion codes
 * collect in one shared last code, which is cleared before work starts and raised afterwards.
 */
#include "engine/values/litcalc.h"

#include <cstdlib>
#include <cstring>

#include "engine/values/calc_state.h"
#include "engine/values/conversion.h"
#include "engine/values/long_descriptor.h"
#include "engine/values/long_values.h"
#include "engine/values/number_ops.h"
#include "engine/values/runtime_hooks.h"
#include "engine/values/scaled_decimal.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {

namespace {

bool is_long(unsigned c) { return c == SC_LONGBIN || c == SC_LONGCHAR; }
// Both comparison groups count, since either one yields a BOOLEAN and leaves the operand lengths
// as they are where the kinds already agree.
bool is_comparison(OperatorWord op) {
  return op_group(op) == kComparison || op_group(op) == kSearchComparison;
}
constexpr TypeWord kSigned4 = type_word_of(SC_SIGNED, 4);
constexpr TypeWord kBoolean = type_word_of(SC_BOOLEAN, 1);

// A long value read into a VARBIN or VARCHAR value of its first bytes.
ValueRecord* long_to_counted(ValueRecord* v) {
  // Builds a new record and leaves v alone; the caller releases v whether or not this succeeds. A
  // NULL long value becomes a NULL counted value of length 0.
  const bool binary = v->storage() == SC_LONGBIN;
  const unsigned code = binary ? SC_VARBINARY : SC_VARCHAR;
  if (v->null) {
    ValueRecord* out = value_new_string(code, nullptr, 0);
    if (out) out->null = 1;
    return out;
  }
  std::uint32_t length = long_descriptor_length(v->data());
  // The two kinds differ beyond 65535 bytes: a 70000-byte LONGBIN raises an overflow error and
  // gives null, while a LONGCHAR of that size is cut to its first 65535 bytes without a message.
  if (length > 65535) {
    if (binary) {
      value_raise(err::kSizeOverflowInConversion);
      return nullptr;
    }
    length = 65535;
  }
  ValueRecord* out = value_new_string(code, nullptr, length);
  if (!out) return nullptr;
  // The data of a counted value starts with its two-byte length, so the bytes read go in behind
  // it.
  const ErrorWord rc = blob_read_part(v->data(), 0, length, out->data() + 2);
  if (rc != 0) {
    value_raise(error_code_of(rc));
    value_free(out);
    return nullptr;
  }
  if (code == SC_VARCHAR) {
    // Trailing blanks are kept as zero bytes in a VARCHAR.
    std::uint8_t* d = out->data() + 2;
    // The scan runs backwards and stops at the first byte that is neither blank nor zero. The
    // counted length is not shortened: "ab" followed by two blanks stays four bytes long, as a, b,
    // 0, 0.
    for (std::uint32_t i = length; i > 0 && (d[i - 1] == ' ' || d[i - 1] == 0); --i) d[i - 1] = 0;
  }
  return out;
}

ValueRecord* counted_to_long(TypeWord target, ValueRecord* v) {
  // Consumes v on each way out. A source of the matching family is read as it stands; anything
  // else first becomes VARBINARY or VARCHAR, with length 0 in the target so that the conversion
  // picks the length.
  const bool binary = type_storage(target) == SC_LONGBIN;
  if (v->null) {
    value_release(v);
    ValueRecord* out = value_new_long(binary);
    if (out) out->null = 1;
    return out;
  }
  const unsigned code = v->storage();
  const bool ready = binary ? (code == SC_BINARY || code == SC_VARBINARY)
                            : (code == SC_CHAR || code == SC_VARCHAR);
  if (!ready) {
    v = value_convert(type_word_of(binary ? SC_VARBINARY : SC_VARCHAR, 0), v);
    // The conversion has already consumed the old record, so there is nothing left to release
    // here.
    if (!v) return nullptr;
  }
  const std::uint8_t* bytes = v->data();
  std::uint32_t count = v->length();
  // The storage is asked for again because v may by now be the converted record. A counted value
  // gives its real length in the prefix, while v->length() is the length of the whole field.
  if (v->storage() == SC_VARBINARY || v->storage() == SC_VARCHAR) {
    count = counted_length(bytes);
    bytes += 2;
  }
  ValueRecord* out = long_value_from_bytes(binary, bytes, count);
  value_release(v);
  return out;
}

}  // namespace

// Negative codes are errors and positive ones warnings. Both are raised, but the result is 1 just
// for an error, so callers go on with their value after a warning. Clearing the code first keeps
// it from being raised a second time by a later check.
int raise_pending_calc_error() {
  const ErrorCode code = last_conversion_code();
  if (code == 0) return 0;
  clear_last_conversion_code();
  value_raise(code);
  return code < 0;
}

// Tells whether v can stand for the target without its bytes changing, and changes the storage
// code where that is all that differs. A result of 0 leaves v as it was.
int value_retype_compatible(TypeWord target, ValueRecord* v) {
  if (v->type == target) return 1;
  const unsigned t = type_storage(target), s = v->storage();
  if (t == SC_VARBINARY || t == SC_VARCHAR) return s == t && v->length() == type_length(target);
  if (t == SC_MONEY || t == SC_DECIMAL) {
    // DECIMAL and MONEY share one byte layout, so with equal length and scale a new storage code
    // is enough. A different scale would make the same digits mean another number: 12345 is 123.45
    // at scale 2 but 12.345 at scale 3.
    if ((s == SC_MONEY || s == SC_DECIMAL) && v->length() == type_length(target) &&
        type_scale(v->type) == type_scale(target)) {
      v->type = type_with_storage(v->type, t);
      return 1;
    }
    return 0;
  }
  if (is_long(t) && is_long(s)) {
    v->type = type_with_storage(v->type, t);
    return 1;
  }
  return 0;
}

namespace {

// The value of a DECIMAL, MONEY or integer record in the scaled form at
// its own scale; false when the record is NULL or the form does not take it.
bool scaled_value_of(const ValueRecord* v, std::int64_t* out) {
  // The NULL test comes first because the bytes of a NULL record carry no value.
  if (v->null) return false;
  if (scaled_integer_type(v->type)) {
    *out = value_get_integer(v);
    return true;
  }
  return scaled_decimal_type(v->type) && scaled_read(v->length(), v->data(), out);
}

// A new record of a scaled result; null when memory runs out.
ValueRecord* scaled_record(TypeWord type, std::int64_t value) {
  // The bytes are written at the length of the given type; the scale lives in the type word, so
  // value must already be at that scale.
  ValueRecord* out = value_new(type);
  if (out) scaled_write(type_length(type), value, out->data());
  return out;
}

// The value of a DECIMAL or MONEY record at the scale of a declared
// DECIMAL or MONEY type in the scaled form, as the general conversion
// below converts it; false when the form does not take it.
bool scaled_value_for(TypeWord target, const ValueRecord* v, std::int64_t* value) {
  // The tests run left to right and stop at the first failure, so the number may have been read
  // but not rescaled when this returns false. Use *value only after true.
  return !v->null && scaled_decimal_type(target) && scaled_decimal_type(v->type) &&
         scaled_read(v->length(), v->data(), value) && scaled_rescale(*value, type_scale(v->type), target, value);
}

// A DECIMAL or MONEY value converted to a declared DECIMAL or MONEY type
// in the scaled form; null, v untouched, when the form does not take it.
ValueRecord* scaled_convert(TypeWord target, ValueRecord* v) {
  // Null here does not mean an error: the caller still owns v and goes on to the general
  // conversion. For that reason v is released only once the new record exists.
  std::int64_t value;
  if (!scaled_value_for(target, v, &value)) return nullptr;
  clear_last_conversion_code();
  // Retyping in place saves a record when length and scale already match.
  if (value_retype_compatible(target, v)) return v;
  ValueRecord* out = scaled_record(target, value);
  if (!out) return nullptr;
  value_release(v);
  return out;
}

bool is_counted_or_fixed_text(unsigned code) { return code == SC_CSTRING || code == SC_CHAR || code == SC_VARCHAR; }

}  // namespace

// Does not consume v. A NULL is turned away at once because place has room for the bytes but not
// for a NULL flag.
PlacedConversion value_convert_placed(TypeWord target, const ValueRecord* v, std::uint8_t* place) {
  if (v->null) return PlacedConversion::no_direct_path;
  std::int64_t value;
  if (scaled_value_for(target, v, &value)) {
    clear_last_conversion_code();
    // Of the target's length and scale the bytes stay, as a retype keeps them.
    if (v->length() == type_length(target) && type_scale(v->type) == type_scale(target))
      std::memcpy(place, v->data(), v->length());
    else
      scaled_write(type_length(target), value, place);
    return PlacedConversion::done;
  }
  if (v->type != target && type_storage(target) == SC_CHAR && type_length(target) != 0 &&
      is_counted_or_fixed_text(v->storage())) {
    // The target is complete and no retype holds, so the general
    // conversion comes to this one call.
    std::uint8_t null = 0;
    const ErrorCode rc = convert_by_matrix(target, &null, place, v->type, 0, v->data());
    // A nonzero code that proves to be a warning still counts as done, with the converted text in
    // place. After an error the content of place should not be used.
    return rc == 0 || !raise_pending_calc_error() ? PlacedConversion::done : PlacedConversion::failed;
  }
  return PlacedConversion::no_direct_path;
}

// A null from the scaled attempt leaves the value untouched, which is what allows the same record
// to be handed on to the general conversion.
ValueRecord* value_convert_slow(TypeWord target, ValueRecord* v) {
  if (v) [[likely]]
    if (ValueRecord* out = scaled_convert(target, v)) return out;
  return value_convert_general(target, v);
}

ValueRecord* value_convert_general(TypeWord target, ValueRecord* v) {
  // A second pass happens only after a long value was read into a counted one, and that record is
  // no longer long, so the loop ends. If the read failed, v is null and the test below returns.
  for (;;) {
    if (!v) return nullptr;
    const unsigned s = v->storage();
    const unsigned t = type_storage(target);
    // A record without a type gives null with no error raised here, unlike an unsupported
    // conversion.
    if (s == SC_NONE) {
      value_release(v);
      return nullptr;
    }
    // What the general path below comes to, without its lookups (a long
    // value read as a counted one comes back here).
    if (value_convert_keeps(target, v)) {
      clear_last_conversion_code();
      return v;
    }
    // Types outside 1 to 16 have no entry in the matrix path. They pass through unchanged to their
    // own type; of the rest, long values alone can be converted further.
    if ((s < 1 || s > 16) && s != SC_GENERIC) {
      if (t == s) return v;
      if (!is_long(s)) {
        value_raise(err::kConversionNotSupported);
        value_release(v);
        return nullptr;
      }
      if (t == SC_GENERIC) return v;
      if (is_long(t)) return long_value_convert(target, v);
      // The long value is released even if reading it failed, since this routine owns it in both
      // cases.
      ValueRecord* counted = long_to_counted(v);
      value_release(v);
      v = counted;
      continue;
    }
    if (is_long(t)) return counted_to_long(target, v);
    clear_last_conversion_code();
    // A target may leave its length or scale open; this fills them in from the source value. It
    // can set a conversion code itself, so the code is checked before a record is allocated for
    // the type.
    const TypeWord complete = conversion_target_type(target, v->type, v->null, v->data());
    if (last_conversion_code() != 0 && raise_pending_calc_error()) {
      value_release(v);
      return nullptr;
    }
    // Tested against the completed type, because a target with length 0 would not match the length
    // of a real value.
    if (value_retype_compatible(complete, v)) return v;
    ValueRecord* out = value_new(complete);
    if (!out) {
      value_release(v);
      return nullptr;
    }
    // The source is released only after this call, as the matrix reads its bytes directly. On an
    // error the half-made record is freed as well.
    const ErrorCode rc = convert_by_matrix(complete, &out->null, out->data(), v->type, v->null, v->data());
    if (rc != 0 && raise_pending_calc_error()) {
      value_free(out);
      value_release(v);
      return nullptr;
    }
    value_release(v);
    return out;
  }
}

// Covers date, time or timestamp plus a number, which must be recognised before balancing:
// balancing would turn both sides into one common type. The left type is kept as the result and
// the right operand becomes a 4-byte SIGNED. The date has to stand on the left.
int date_add_operand_types(OperatorWord op, TypeWord* result, TypeWord left, TypeWord* right) {
  const unsigned s = type_storage(left);
  if (op_group(op) == kArithmetic && op_code(op) == 1 && op_count(op) == 2 && s >= SC_TIME &&
      s <= SC_TIMESTAMP) {
    *right = kSigned4;
    *result = left;
    return 1;
  }
  return 0;
}

// Changes the two types in place to the pair the operands must be converted to, or returns 0 if
// they do not combine. The references pick the type with the higher storage code as hw, so each
// case handles both operand orders. A length of 0 leaves the size to the conversion.
int balance_operand_types(OperatorWord op, TypeWord* left, TypeWord* right) {
  const bool left_high = type_storage(*left) >= type_storage(*right);
  TypeWord& hw = left_high ? *left : *right;
  TypeWord& lw = left_high ? *right : *left;
  const unsigned h = type_storage(hw), l = type_storage(lw);
  auto both = [&](TypeWord w) { hw = lw = w; };
  switch (h) {
    case SC_UNICODE: lw = type_word_of(SC_UNICODE, 0); return 1;
    case SC_BINARY:
    case SC_VARBINARY: return 1;
    case SC_OBJNAME:
    case SC_CSTRING: both(type_word_of(SC_VARCHAR, 0)); return 1;
    // Two CHAR operands keep their fixed lengths; CHAR with any lower type moves both sides to
    // VARCHAR.
    case SC_CHAR:
      if (l != SC_CHAR) both(type_word_of(SC_VARCHAR, 0));
      return 1;
    case SC_VARCHAR:
      if (l != SC_CHAR && l != SC_VARCHAR) lw = type_word_of(SC_VARCHAR, 0);
      return 1;
    case SC_TIME: lw = hw; return 1;
    case SC_DATE:
      // Neither type can hold the other, so a DATE with a TIME meets in TIMESTAMP.
      if (l == SC_TIME) both(make_type_word(DAL_TIMESTAMP, 0, 0));
      else lw = hw;
      return 1;
    case SC_TIMESTAMP: lw = hw; return 1;
    case SC_BOOLEAN:
      if (l >= SC_TIME && l <= SC_TIMESTAMP) return 0;
      lw = hw;
      return 1;
    case SC_UNSIGNED:
    case SC_SIGNED:
      // Comparisons keep the operands when their kinds agree. Bitwise operators take the longer of
      // the two lengths, so a 1-byte and a 2-byte value are worked in 2 bytes. Arithmetic is done
      // in 4 bytes whatever the operands were.
      if (is_comparison(op)) {
        if (l != h) both(type_word_of(h, type_length(hw)));
      } else if (op_group(op) == kBitwise) {
        const std::uint32_t a = type_length(hw), b = type_length(lw);
        both(type_word_of(h, a > b ? a : b));
      } else {
        both(type_word_of(h, 4));
      }
      return 1;
    case SC_FLOAT:
      if (is_comparison(op)) {
        if (l != SC_FLOAT) lw = hw;
      } else {
        both(type_word_of(SC_FLOAT, 8));
      }
      return 1;
    case SC_MONEY: both(type_word_of(SC_MONEY, 0, kScaleUndeclared)); return 1;
    case SC_DECIMAL:
      // With the MONEY case above, MONEY wins over DECIMAL in either order. The undeclared scale
      // lets each operand keep its own until decimal_result_type settles it.
      both(type_word_of(l == SC_MONEY ? SC_MONEY : SC_DECIMAL, 0, kScaleUndeclared));
      return 1;
    default:
      return 0;
  }
}

// Expects completed types with real lengths and scales. A length of la bytes counts as 2 * la - 1
// digits, so ia and ib are the digits before the point.
int decimal_result_type(OperatorWord op, TypeWord* result, TypeWord* left, TypeWord* right) {
  const unsigned code = (type_storage(*left) == SC_MONEY || type_storage(*right) == SC_MONEY) ? SC_MONEY : SC_DECIMAL;
  const long la = type_length(*left), lb = type_length(*right);
  const long sa = type_scale(*left), sb = type_scale(*right);
  const long s = sa > sb ? sa : sb;
  const long ia = 2 * la - sa - 1, ib = 2 * lb - sb - 1;
  const long i = ia > ib ? ia : ib;
  const long lmax = la > lb ? la : lb;
  // Smallest length that holds the larger integer part and the larger scale. Length 4 scale 2 has
  // 5 integer digits and length 3 scale 4 has 1, so s = 4, i = 5 and n = (4 + 5 + 2) / 2 = 5
  // bytes, which hold the 9 digits needed.
  long n = (s + i + 2) / 2;
  if (n < lmax) n = lmax;
  const auto word = [](unsigned c, long len, long scale) {
    return type_word_of(c, static_cast<std::uint32_t>(len), static_cast<unsigned>(scale));
  };
  // Addition, subtraction and comparison need the points aligned, so both operands get the same
  // length and scale.
  if (is_comparison(op) || (op_group(op) == kArithmetic && (op_code(op) == 1 || op_code(op) == 2))) {
    *left = *right = word(code, n, s);
    *result = is_comparison(op) ? kBoolean : *left;
    return 1;
  }
  // A product needs no aligned points: each side keeps its scale and the scales add up. Scales 2
  // and 4 at lengths 4 and 3 give operands of 4 bytes and a result of 8 bytes with scale 6. A
  // combined scale above 127 is refused, with the types already written.
  if (op_group(op) == kArithmetic && op_code(op) == 3) {
    *left = word(code, lmax, sa);
    *right = word(code, lmax, sb);
    *result = word(code, 2 * lmax, sa + sb);
    if (sa + sb > 127) {
      value_raise(err::kSizeOverflowInCalculation);
      return 0;
    }
    return 1;
  }
  // A quotient is DECIMAL even when MONEY took part, and it carries the larger of the two scales.
  if (op_group(op) == kArithmetic && op_code(op) == 4) {
    *left = word(code, n, sa);
    *right = word(code, n, sb);
    *result = word(SC_DECIMAL, n, s);
    return 1;
  }
  value_raise(err::kOperationNotOnType);
  return 0;
}

// Takes the operand types as they are after balancing and conversion; DECIMAL and MONEY go through
// decimal_result_type instead. Breaking out of the switch means the operator does not fit the
// type.
int binary_result_type(OperatorWord op, TypeWord* result, TypeWord left, TypeWord right) {
  if (is_comparison(op)) {
    *result = kBoolean;
    return 1;
  }
  const unsigned l = type_storage(left), r = type_storage(right);
  const bool plus = op_group(op) == kArithmetic && op_code(op) == 1;
  const bool minus = op_group(op) == kArithmetic && op_code(op) == 2;
  std::uint64_t length = 0;
  unsigned code = l;
  switch (l) {
    case SC_BINARY:
    case SC_CHAR:
      if (!plus) break;
      length = std::uint64_t{type_length(left)} + type_length(right);
      // Fixed text joined with counted text gives counted text. The right length already includes
      // the two-byte prefix, so the sum needs no correction.
      if (r == SC_VARBINARY || r == SC_VARCHAR) code = r;
      goto sized;
    case SC_VARBINARY:
    case SC_VARCHAR:
      if (!plus) break;
      // Two counted lengths hold two prefixes and the result needs one: 12 + 7 - 2 = 17, that is
      // 10 and 5 bytes of data plus the prefix.
      length = std::uint64_t{type_length(left)} + type_length(right) - (r == l ? 2 : 0);
      goto sized;
    case SC_TIME:
    case SC_DATE:
    case SC_TIMESTAMP:
      if (!minus) break;
      *result = kSigned4;
      return 1;
    case SC_BOOLEAN:
      if (op_group(op) != kLogical) break;
      *result = kBoolean;
      return 1;
    case SC_UNSIGNED:
    case SC_SIGNED:
      if (op_group(op) != kArithmetic && op_group(op) != kBitwise) break;
      *result = left;
      return 1;
    case SC_FLOAT:
      if (op_group(op) != kArithmetic) break;
      *result = left;
      return 1;
    default:
      break;
  }
  value_raise(err::kOperationNotOnType);
  return 0;
sized:
  // The 64-bit sum cannot wrap before this test. From 1048576 on the join is an error; below that
  // the type is capped at 65535 bytes of data, which with the prefix makes 65537 for the counted
  // types.
  if (length >= 1048576) {
    value_raise(err::kSizeOverflowInCalculation);
    return 0;
  }
  if ((code == SC_VARBINARY || code == SC_VARCHAR) && length > 65537) length = 65537;
  if ((code == SC_BINARY || code == SC_CHAR) && length > 65535) length = 65535;
  *result = type_word_of(code, static_cast<std::uint32_t>(length));
  return 1;
}

// Returns 0 after raising an error, so 0 serves as the failure mark for literal_unary_op. A
// comparison group operator accepts any type and gives BOOLEAN.
TypeWord unary_result_type(OperatorWord op, TypeWord t) {
  const unsigned c = type_storage(t);
  switch (op_group(op)) {
    case kArithmetic:
      if (c >= SC_UNSIGNED && c <= SC_DECIMAL) return t;
      break;
    case kBitwise:
      if (c == SC_UNSIGNED || c == SC_SIGNED) return t;
      break;
    case kLogical:
      if (c == SC_BOOLEAN) return t;
      break;
    case kComparison:
      return kBoolean;
    default:
      value_assert_failed("FALSE", "litcalc", 441);
      return t;
  }
  value_raise(err::kIllegalUnaryCombination);
  return 0;
}

namespace {

// The whole number path, for what the inline one in literal_binary_op
// leaves out because it needs calls: NULL comparisons, a record that the
// cache cannot give or take. Out of line, so that the common path saves no
// registers.
[[gnu::noinline]] ValueRecord* number_binary_op(OperatorWord op, ValueRecord* left, ValueRecord* right) {
  const bool comparison = number_comparison(op);
  const TypeWord balanced = number_result_type(false, left->type, right->type);
  const TypeWord result = number_result_type(comparison, left->type, right->type);
  clear_last_conversion_code();
  // Taking the larger flag makes an arithmetic result NULL as soon as one operand is. The image
  // then stays 0 and the operand bytes are not read.
  std::uint8_t null = left->null > right->null ? left->null : right->null;
  std::uint64_t image = 0;
  if (comparison && null) {
    // NULL operands: the general rules (unknown, IS NULL forms); the bytes
    // of a NULL are never read.
    image = value_compare_op(op, balanced, left->null, left->data(), balanced, right->null, right->data(), nullptr);
    // The outcome of a comparison is a plain BOOLEAN, also for NULL operands, so the flag must not
    // pass into the result.
    null = 0;
  } else if (comparison || !null) {
    image = number_result_image(op, left, right);
  }
  ValueRecord* v;
  // An owned operand is reused as the result record. This is possible because image and null were
  // worked out above, before anything is overwritten or released.
  if (left->owner == kValueOwned) {
    v = left;
    value_release(right);
  } else if (right->owner == kValueOwned) {
    v = right;
    value_release(left);
  } else {
    value_release(left);
    value_release(right);
    v = value_new(result);
    if (!v) return nullptr;
  }
  set_number_result(v, result, null, image);
  return v;
}

[[gnu::noinline]] ValueRecord* release_operands(ValueRecord* left, ValueRecord* right) {
  value_release(left);
  value_release(right);
  return nullptr;
}

[[gnu::noinline]] ValueRecord* free_operand(ValueRecord* operand, ValueRecord* result) {
  value_free(operand);
  return result;
}

// +, -, * and / on DECIMAL and MONEY operands (an integer beside one) in the
// scaled form, as general_binary_op computes them; null, the operands
// untouched, when the form does not take them (NULL, more than 18 digits,
// an overflow: the general path gives its result or error).
ValueRecord* scaled_binary_op(OperatorWord op, ValueRecord* left, ValueRecord* right) {
  ScaledOperation o;
  std::int64_t l, r, value;
  // Each step must accept the operands before any record is made or released, so a null return
  // leaves both usable for general_binary_op.
  if (!(number_arithmetic(op) || number_division(op)) || !scaled_operation(decode_number_op(op), left->type, right->type, &o) ||
      !scaled_value_of(left, &l) || !scaled_value_of(right, &r) || !scaled_apply(o, l, r, &value))
    return nullptr;
  ValueRecord* out = scaled_record(o.result, value);
  if (!out) return nullptr;
  clear_last_conversion_code();
  value_release(left);
  value_release(right);
  return out;
}

}  // namespace

ValueRecord* literal_binary_op(OperatorWord op, ValueRecord* left, ValueRecord* right) {
  if (!left || !right) [[unlikely]] return release_operands(left, right);
  const TypeWord lt = left->type, rt = right->type;
  // Operands that are not both plain numbers try the scaled form first; number operators outside
  // comparison and arithmetic, such as division, go straight to the general path.
  if (!number_operands(lt, rt)) {
    if (ValueRecord* out = scaled_binary_op(op, left, right)) return out;
    return general_binary_op(op, left, right);
  }
  const bool comparison = number_comparison(op);
  if (!comparison && !number_arithmetic(op)) return general_binary_op(op, left, right);
  // Whatever needs a call goes to the out-of-line path before anything is
  // changed.
  const std::uint8_t null = left->null | right->null;
  if (comparison && null) return number_binary_op(op, left, right);
  ValueRecord* v;
  ValueRecord* other = nullptr;
  if (left->owner == kValueOwned) {
    v = left;
    other = right->owner == kValueOwned ? right : nullptr;
  } else if (right->owner == kValueOwned) {
    v = right;
  } else {
#ifdef BRENVOX_SYSTEM_MALLOC
    return number_binary_op(op, left, right);
#else
    // Neither operand is owned, so a record is needed. The cache is a linked list whose link sits
    // in the first bytes of each free record; it must be read before the record is filled. The
    // header fields are set again because a cached record holds leftovers.
    ValueRecordCache& cache = tls_value_cache;
    v = cache.head;
    if (!v) return number_binary_op(op, left, right);
    cache.head = *reinterpret_cast<ValueRecord**>(v);
    --cache.count;
    v->owner = kValueOwned;
    v->external = 0;
    v->reserved = 0;
#endif
  }
  clear_last_conversion_code();
  const TypeWord result = number_result_type(comparison, lt, rt);
  // Must be computed before set_number_result, since v may be one of the operands and would lose
  // its value.
  const std::uint64_t image = null ? 0 : number_result_image(op, left, right);
  set_number_result(v, result, comparison ? 0 : (left->null > right->null ? left->null : right->null), image);
  if (!other) return v;
#ifndef BRENVOX_SYSTEM_MALLOC
  ValueRecordCache& cache = tls_value_cache;
  // The second owned operand goes back to the cache when there is room. A record with external
  // data is excluded and takes the freeing path.
  if (!other->external && cache.reaper_armed && cache.count < kValueCacheLimit) {
    *reinterpret_cast<ValueRecord**>(other) = cache.head;
    cache.head = other;
    ++cache.count;
    return v;
  }
#endif
  return free_operand(other, v);
}

// Both operands must be non-null pointers here; literal_binary_op checks that. They are consumed
// on success and failure alike.
ValueRecord* general_binary_op(OperatorWord op, ValueRecord* left, ValueRecord* right) {
  TypeWord lt = left->type, rt = right->type, result = 0;
  if (date_add_operand_types(op, &result, lt, &rt)) {
    right = value_convert(rt, right);
    if (!right) {
      value_release(left);
      return nullptr;
    }
  } else {
    if (!balance_operand_types(op, &lt, &rt)) {
      value_raise(err::kIllegalBinaryCombination);
      value_release(left);
      value_release(right);
      return nullptr;
    }
    // Both conversions run before the check, so each operand has been consumed or replaced and
    // whichever record survived can be released.
    left = value_convert(lt, left);
    right = value_convert(rt, right);
    if (!left || !right) {
      value_release(left);
      value_release(right);
      return nullptr;
    }
    const unsigned code = left->storage();
    bool ok;
    if (code == SC_DECIMAL || code == SC_MONEY) {
      // Read again because balancing left length and scale open and the conversion has now filled
      // them in. The second conversion below then brings both to the shared sizes just derived.
      lt = left->type;
      rt = right->type;
      ok = decimal_result_type(op, &result, &lt, &rt);
      if (ok) {
        left = value_convert(lt, left);
        right = value_convert(rt, right);
        ok = left && right;
      }
    } else {
      ok = binary_result_type(op, &result, left->type, right->type);
    }
    if (!ok) {
      value_release(left);
      value_release(right);
      return nullptr;
    }
  }
  ValueRecord* out = value_new(result);
  if (out) {
    const ErrorCode rc = value_binary_op(op, result, &out->null, out->data(), left->type, left->null,
                                         left->data(), right->type, right->null, right->data(), nullptr);
    // The returned code is stored so that raise_pending_calc_error can tell a warning, which keeps
    // the result, from an error, which drops it.
    if (rc != 0) set_last_conversion_code(rc);
    if (rc != 0 && raise_pending_calc_error()) {
      value_free(out);
      out = nullptr;
    }
  }
  value_release(left);
  value_release(right);
  return out;
}

ValueRecord* literal_unary_op(OperatorWord op, ValueRecord* v) {
  if (!v) return nullptr;
  // Checked before any conversion, so an operator that does not fit costs no new record.
  const TypeWord result = unary_result_type(op, v->type);
  if (result == 0) {
    value_release(v);
    return nullptr;
  }
  v = value_convert(v->type, v);
  if (!v) return nullptr;
  ValueRecord* out = value_new(result);
  if (out) {
    const ErrorCode rc = value_unary_op(op, v->type, &out->null, out->data(), v->null, v->data());
    if (rc != 0) set_last_conversion_code(rc);
    if (rc != 0 && raise_pending_calc_error()) {
      value_free(out);
      out = nullptr;
    }
  }
  value_release(v);
  return out;
}

ValueRecord* value_new_cursor_ref(std::uint32_t cursor) {
  ValueRecord* v = value_new(type_word_of(SC_CURSOR, 4));
  if (!v) return nullptr;
  // Handle 0 means no cursor, so no reference is counted. Elsewhere the count goes up only once
  // the record exists, so a failed allocation leaves it alone.
  if (cursor == 0) {
    v->null = 1;
    return v;
  }
  std::memcpy(v->data(), &cursor, 4);
  if (runtime_hooks().cursor_add_ref) runtime_hooks().cursor_add_ref(cursor);
  return v;
}

void* mem_dup(const void* block, std::size_t size) {
  // malloc(0) may return null, which would look like running out of memory; asking for one byte
  // avoids that. The caller releases the copy with free.
  void* copy = std::malloc(size ? size : 1);
  if (!copy) {
    value_raise(err::kOutOfMemory);
    return nullptr;
  }
  std::memcpy(copy, block, size);
  return copy;
}

ValueRecord* value_to_cstring(ValueRecord* v) {
  if (!v) return nullptr;
  if (v->null) {
    value_release(v);
    return value_new(type_word_of(SC_CSTRING, 1));
  }
  return value_convert(type_word_of(SC_CSTRING, 0), v);
}

ValueRecord* value_concat(ValueRecord* left, ValueRecord* right) {
  // Builds the two-operand plus, so the operand types decide what happens: two numbers would be
  // added, not joined.
  return literal_binary_op(make_operator(2, kArithmetic, 1), left, right);
}

ValueRecord* value_to_hex_text(bool upper, int maximum, const ValueRecord* v) {
  if (!v) return nullptr;
  if (v->null) return value_new_string(SC_VARCHAR, "$NULL", -1);
  const unsigned code = v->storage();
  const std::uint8_t* bytes = v->data();
  std::size_t n = v->length();
  std::uint8_t image[4];
  const bool integer = (code == SC_UNSIGNED || code == SC_SIGNED) && n <= 4;
  if (code == SC_VARBINARY || code == SC_VARCHAR) {
    n = counted_length(bytes);
    bytes += 2;
  } else if (integer) {
    // Integers are stored low byte first; turning them round makes the text read as the number is
    // written. The bytes 78 56 34 12 come out as 12345678.
    for (std::size_t i = 0; i < n; ++i) image[i] = bytes[n - 1 - i];
    bytes = image;
  }
  // Two digits are written per byte, so an odd maximum is rounded down. Integers lose their high
  // bytes and other values their tail: with maximum 4, the integer 12345678 gives 5678, while the
  // text "abc" gives 6162.
  if (maximum >= 1 && n > static_cast<std::size_t>(maximum / 2)) {
    const std::size_t keep = static_cast<std::size_t>(maximum / 2);
    if (integer) bytes += n - keep;
    n = keep;
  }
  // Keeps the text at no more than 65534 digits, within the 65535 bytes a VARCHAR can count.
  if (n > 32767) n = 32767;
  const bool text = code == SC_CHAR || code == SC_VARCHAR;
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  ValueRecord* out = value_new_string(SC_VARCHAR, nullptr, static_cast<std::int64_t>(2 * n));
  if (!out) return nullptr;
  std::uint8_t* d = out->data() + 2;
  for (std::size_t i = 0; i < n; ++i) {
    // Zero bytes in CHAR and VARCHAR stand for blanks, as long_to_counted stores them, and are
    // shown as 20.
    const std::uint8_t b = (text && bytes[i] == 0) ? 0x20 : bytes[i];
    d[2 * i] = static_cast<std::uint8_t>(digits[b >> 4]);
    d[2 * i + 1] = static_cast<std::uint8_t>(digits[b & 15]);
  }
  return out;
}

}  // namespace brenvox
