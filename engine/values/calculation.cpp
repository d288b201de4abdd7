/*
 * Applies one operator to operands that lie in typed byte buffers. value_binary_op and
 * value_unary_op settle NULL operands, branch on the operator's group and pass the work to
 * arithmetic, the truth tables or value_compare_op, which chooses between value_compare and
 * value_like. Operands are decoded by their type words, worked on in a wide form such as a 64-bit
 * integer or a double, and stored in the result's type. Helpers that return a length or an
 * ordering report trouble through the thread's last conversion code, so it has to be cleared
 * before them and read after them.
 */
#include "engine/values/calculation.h"

#include <cmath>
#include <cstring>

#include "engine/values/bcd.h"
#include "engine/values/calc_state.h"
#include "engine/values/datetime_bridge.h"
#include "engine/values/number_image.h"
#include "engine/values/text_forms.h"
#include "engine/values/value.h"

namespace brenvox {

// Indexed by the left and right truth value. True wins over everything, and not applicable gives
// way to the other operand: false OR not applicable is false.
const std::uint8_t kTruthOr[4][4] = {{0, 1, 2, 0}, {1, 1, 1, 1}, {2, 1, 2, 2}, {0, 1, 2, 3}};
// False wins over everything, then not applicable, then unknown, so unknown AND not applicable is
// not applicable.
const std::uint8_t kTruthAnd[4][4] = {{0, 0, 0, 0}, {0, 1, 2, 3}, {0, 2, 2, 3}, {0, 3, 3, 3}};
const std::uint8_t kTruthXor[4][4] = {{0, 1, 2, 0}, {1, 0, 2, 3}, {2, 2, 2, 3}, {0, 3, 3, 3}};
// Only true and false swap, so negating an unknown comparison does not make it true.
const std::uint8_t kTruthNot[4] = {1, 0, 2, 3};

namespace {

// Reduces a 64-bit difference to -1, 0 or 1. A plain cast to int could lose the sign: 4294967295
// would come out as -1.
int sign_of(std::int64_t d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// Widens by the operand's own code, so operands of different widths and signs can be combined
// before the result is stored.
std::int64_t calc_read_int(unsigned code, std::uint32_t width, const std::uint8_t* s) {
  return int_image_read(s, width, code == SC_SIGNED);
}
double calc_read_double(std::uint32_t width, const std::uint8_t* s) { return float_image_read(s, width); }
void calc_write_double(std::uint32_t width, std::uint8_t* t, double v) { float_image_write(t, width, v); }

bool int_width_ok(std::uint32_t w) { return w == 1 || w == 2 || w == 4; }

// Text of a CHAR (declared length) or VARCHAR (count) operand.
struct Text {
  // Points into the operand's buffer without copying, so it is valid only as long as that buffer.
  const std::uint8_t* p;
  std::size_t n;
};

Text text_of(TypeWord type, const std::uint8_t* data) {
  const unsigned code = type_storage(type);
  const std::uint32_t len = type_length(type);
  if (code == SC_VARCHAR || code == SC_VARBINARY) {
    std::size_t n = counted_length(data);
    // The declared length includes the two count bytes, so the stored count is held to len - 2:
    // declared 12 with a count of 20 gives 10 bytes.
    if (len >= 2 && n > len - 2) n = len - 2;
    return {data + 2, n};
  }
  if (code == SC_CSTRING || code == SC_OBJNAME) {
    // Text that fills the whole field has no zero byte; the declared length is then the text
    // length.
    const void* z = std::memchr(data, 0, len);
    return {data, z ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(z) - data) : len};
  }
  // CHAR and BINARY keep their full declared length, zero padding included. compare_text_collated
  // and value_like deal with that padding themselves.
  return {data, len};
}

// Walks pattern and value with one index each and returns 0 for a match, otherwise 1 or -1 with
// the pattern as the left side. Characters are compared after map, but wildcards are looked for in
// the raw pattern, so a table cannot create one.
template <typename Char, typename Map>
int like_match(std::size_t plen, const Char* pat, std::size_t vlen, const Char* val, bool exact,
               Map map) {
  std::size_t p = 0, v = 0;
  auto order = [&](Char a, Char b) { return map(a) < map(b) ? -1 : 1; };
  while (p < plen && v < vlen) {
    if (map(pat[p]) == map(val[v])) {
      ++p, ++v;
      continue;
    }
    // In exact mode the wildcards are ordinary characters, so the first difference settles the
    // order.
    if (exact) return order(pat[p], val[v]);
    if (pat[p] == '?') {
      ++p, ++v;
      continue;
    }
    if (pat[p] != '*') return order(pat[p], val[v]);
    // A star at the end of the pattern takes whatever is left of the value.
    if (p + 1 == plen) return 0;
    // A literal run after the star.
    const std::size_t run_start = p + 1;
    std::size_t run_end = run_start;
    while (run_end < plen && pat[run_end] != '*' && pat[run_end] != '?') ++run_end;
    const std::size_t run = run_end - run_start;
    // The last run has to end where the value ends, so v jumps there and the main loop compares
    // the run. Pattern *lo on hello: run is 2, v becomes 5 - 2 = 3, and both letters match.
    if (run_end == plen) {
      if (run > vlen - v) return 1;
      v = vlen - run;
      p = run_start;
      continue;
    }
    // A run followed by another wildcard is placed at its first occurrence from v on. Pattern *b*d
    // on abcd: b is found at 1, v becomes 2, and the second star takes the branch above for d.
    std::size_t at = v;
    for (;; ++at) {
      // Keeps the inner loop from reading beyond the value once too few characters remain.
      if (at + run > vlen) return 1;
      std::size_t k = 0;
      while (k < run && map(pat[run_start + k]) == map(val[at + k])) ++k;
      if (k == run) break;
    }
    p = run_end;
    v = at + run;
  }
  if (p == plen && v == vlen) return 0;
  // The value may run out while one star is left, which then stands for an empty run: ab* matches
  // ab.
  if (p + 1 == plen && pat[p] == '*') return 0;
  return p < plen ? 1 : -1;
}

// Branches on the result type, so the operands are expected to be balanced to it. For binary and
// text results, adding means joining.
ErrorCode value_add(TypeWord rt, std::uint8_t* r, TypeWord lt, const std::uint8_t* l, TypeWord qt,
                    const std::uint8_t* q) {
  const unsigned code = type_storage(rt);
  const std::uint32_t rlen = type_length(rt);
  switch (code) {
    case SC_BINARY:
    case SC_VARBINARY: {
      const Text a = text_of(lt, l), b = text_of(qt, q);
      const std::size_t room = code == SC_VARBINARY ? (rlen >= 2 ? rlen - 2 : 0) : rlen;
      std::uint8_t* out = code == SC_VARBINARY ? r + 2 : r;
      // Binary data is not cut to fit, as text is: a sum that does not fit is an error, and a
      // counted result is left empty.
      if (a.n + b.n >= 65536 || a.n + b.n > room) {
        if (code == SC_VARBINARY) set_counted_length(r, 0);
        return err::kSizeOverflowInCalculation;
      }
      // Both counts were read before anything is written, so the result may share the left
      // operand's buffer. The right operand must not lie where the left one is moved to.
      std::memmove(out, a.p, a.n);
      std::memmove(out + a.n, b.p, b.n);
      if (code == SC_VARBINARY) set_counted_length(r, static_cast<std::uint16_t>(a.n + b.n));
      return 0;
    }
    case SC_CHAR:
    case SC_VARCHAR: {
      const Text a = text_of(lt, l), b = text_of(qt, q);
      // text_concat reports only through the last conversion code and does not reset it on
      // success, so an older code would be returned here as its own.
      clear_last_conversion_code();
      if (code == SC_CHAR) {
        text_concat(rlen, r, a.n, a.p, b.n, b.p);
      } else {
        const std::size_t n = text_concat(rlen >= 2 ? rlen - 2 : 0, r + 2, a.n, a.p, b.n, b.p);
        set_counted_length(r, static_cast<std::uint16_t>(n));
      }
      return last_conversion_code();
    }
    case SC_TIME:
    case SC_DATE:
    case SC_TIMESTAMP: {
      const DateTimeArithmetic& dt = datetime_arithmetic();
      // The date routines come from a table of function pointers; an unset entry is reported
      // instead of called.
      if (!dt.add) return err::kNotImplemented;
      // The amount is read as a 4-byte signed integer whatever the right type word says, so it has
      // to be stored that way.
      return dt.add(code, r, l, static_cast<std::int32_t>(calc_read_int(SC_SIGNED, 4, q)));
    }
    case SC_UNSIGNED:
    case SC_SIGNED:
      if (!int_width_ok(rlen)) return err::kIllegalTypeInCalculation;
      store_integer(r, rlen, calc_read_int(type_storage(lt), type_length(lt), l) +
                                 calc_read_int(type_storage(qt), type_length(qt), q));
      return 0;
    case SC_FLOAT:
      calc_write_double(rlen, r, calc_read_double(type_length(lt), l) + calc_read_double(type_length(qt), q));
      return 0;
    case SC_MONEY:
    case SC_DECIMAL:
      // The outcome is taken from the last conversion code, which value_binary_op cleared before
      // the call.
      bcd_add(rlen, r, l, q);
      return last_conversion_code();
    default:
      return err::kIllegalTypeInCalculation;
  }
}

ErrorCode value_subtract(TypeWord rt, std::uint8_t* r, TypeWord lt, const std::uint8_t* l,
                         TypeWord qt, const std::uint8_t* q) {
  // Branches on the left type, not on the result type as value_add does: the difference of two
  // dates is an integer, so only the operand shows that date arithmetic is needed.
  const unsigned code = type_storage(lt);
  const std::uint32_t rlen = type_length(rt);
  switch (code) {
    case SC_TIME:
    case SC_DATE:
    case SC_TIMESTAMP: {
      const DateTimeArithmetic& dt = datetime_arithmetic();
      if (!dt.difference) return err::kNotImplemented;
      std::int32_t d = 0;
      const ErrorCode rc = dt.difference(code, &d, l, q);
      // Codes below zero are errors and leave the result unwritten; any other code still stores
      // the difference and is passed on.
      if (rc < 0) return rc;
      store_integer(r, 4, d);
      return rc;
    }
    case SC_UNSIGNED:
    case SC_SIGNED:
      if (!int_width_ok(rlen)) return err::kIllegalTypeInCalculation;
      store_integer(r, rlen, calc_read_int(code, type_length(lt), l) -
                                 calc_read_int(type_storage(qt), type_length(qt), q));
      return 0;
    case SC_FLOAT:
      calc_write_double(rlen, r, calc_read_double(type_length(lt), l) - calc_read_double(type_length(qt), q));
      return 0;
    case SC_MONEY:
    case SC_DECIMAL:
      bcd_subtract(rlen, r, l, q);
      return last_conversion_code();
    default:
      return err::kIllegalTypeInCalculation;
  }
}

// Opcodes 1 to 5 add, subtract, multiply, divide and take the remainder. The first two leave at
// once because they also cover types that are not numbers; the other three share the numeric code
// below.
ErrorCode arithmetic(unsigned opcode, TypeWord rt, std::uint8_t* r, TypeWord lt,
                     const std::uint8_t* l, TypeWord qt, const std::uint8_t* q) {
  const unsigned code = type_storage(rt);
  const std::uint32_t rlen = type_length(rt);
  switch (opcode) {
    case 1: return value_add(rt, r, lt, l, qt, q);
    case 2: return value_subtract(rt, r, lt, l, qt, q);
    case 3:
    case 4:
    case 5:
      break;
    default:
      return err::kCalculationNotImplemented;
  }
  if (code == SC_UNSIGNED || code == SC_SIGNED) {
    if (!int_width_ok(rlen)) return err::kIllegalTypeInCalculation;
    const std::int64_t a = calc_read_int(type_storage(lt), type_length(lt), l);
    const std::int64_t b = calc_read_int(type_storage(qt), type_length(qt), q);
    if (opcode == 3) {
      // Two 4-byte unsigned operands can exceed the signed 64-bit range: 4294967295 squared is
      // about 1.8e19, against a limit of about 9.2e18. Signed overflow is undefined, so the
      // product is formed unsigned, where it wraps.
      store_integer(r, rlen, static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b)));
      return 0;
    }
    // Division and remainder by zero are both undefined for integers, so the test has to come
    // before either.
    if (b == 0) return err::kDivideByZero;
    // Division cuts toward zero and the remainder takes the left operand's sign: -7 and 2 give -3
    // and -1.
    store_integer(r, rlen, opcode == 4 ? a / b : a % b);
    return 0;
  }
  if (code == SC_FLOAT) {
    if (opcode == 5) return err::kIllegalTypeInCalculation;
    const double a = calc_read_double(type_length(lt), l), b = calc_read_double(type_length(qt), q);
    // Negative zero equals 0.0 and is caught too.
    if (opcode == 4 && b == 0.0) return err::kDivideByZero;
    calc_write_double(rlen, r, opcode == 3 ? a * b : a / b);
    return 0;
  }
  if (code == SC_MONEY || code == SC_DECIMAL) {
    if (opcode == 3) bcd_multiply(rlen, r, l, q);
    else if (opcode == 4) bcd_divide(rlen, type_scale(rt), r, type_scale(lt), l, type_scale(qt), q);
    else return err::kIllegalTypeInCalculation;
    return last_conversion_code();
  }
  return err::kIllegalTypeInCalculation;
}

}  // namespace

// When one side is a prefix of the other, the shorter one sorts first, so trailing zero bytes
// count: 01 02 is less than 01 02 00.
int compare_binary(std::size_t la, const std::uint8_t* a, std::size_t lb, const std::uint8_t* b) {
  const std::size_t n = la < lb ? la : lb;
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return sign_of(static_cast<std::int64_t>(la) - static_cast<std::int64_t>(lb));
}

// Orders two texts by their mapped bytes, or by the raw ones without a table. A zero byte in both
// at the same place ends the comparison as equal, so whatever follows it is ignored.
int compare_text_collated(std::size_t la, const std::uint8_t* a, std::size_t lb,
                          const std::uint8_t* b, const std::uint8_t* table) {
  const std::size_t n = la < lb ? la : lb;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned x = table ? table[a[i]] : a[i];
    const unsigned y = table ? table[b[i]] : b[i];
    if (x != y) return x < y ? -1 : 1;
    if (a[i] == 0 && b[i] == 0) return 0;
  }
  // Beyond the common length, the longer side counts only if it goes on with a nonzero byte. This
  // lets a zero-padded CHAR equal a VARCHAR: ab equals ab plus two zero bytes, but is less than
  // abc.
  if (la > n && a[n] != 0) return 1;
  if (lb > n && b[n] != 0) return -1;
  return 0;
}

int compare_text(std::size_t la, const std::uint8_t* a, std::size_t lb, const std::uint8_t* b) {
  return compare_text_collated(la, a, lb, b, nullptr);
}

// The first two bytes are a 16-bit number in host order, so they cannot be compared byte by byte:
// on a little-endian host 255 is stored as FF 00 and 256 as 00 01.
int compare_date(const std::uint8_t* a, const std::uint8_t* b) {
  std::uint16_t ya, yb;
  std::memcpy(&ya, a, 2);
  std::memcpy(&yb, b, 2);
  if (ya != yb) return ya < yb ? -1 : 1;
  for (int i = 2; i < 4; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

// The four bytes run from most to least significant, so the first difference decides.
int compare_time(const std::uint8_t* a, const std::uint8_t* b) {
  for (int i = 0; i < 4; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

// The date is in bytes 0 to 3 and the time in bytes 4 to 7; the time matters only when the dates
// are equal.
int compare_timestamp(const std::uint8_t* a, const std::uint8_t* b) {
  const int d = compare_date(a, b);
  return d ? d : compare_time(a + 4, b + 4);
}

// Branches on the left type and reads the right operand as the same kind, which holds only for
// balanced types.
int value_compare(TypeWord lt, const std::uint8_t* l, TypeWord rt, const std::uint8_t* r,
                  const std::uint8_t* collation) {
  const unsigned code = type_storage(lt);
  switch (code) {
    case SC_UNICODE: {
      std::size_t i = 0;
      const std::size_t la = type_length(lt) / 2, lb = type_length(rt) / 2;
      // Positions past either end read as zero, so a short text equals the same text with zero
      // padding, and the loop stops at the latest just after the longer side.
      for (;; ++i) {
        std::uint16_t x = 0, y = 0;
        if (i < la) std::memcpy(&x, l + 2 * i, 2);
        if (i < lb) std::memcpy(&y, r + 2 * i, 2);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
      }
    }
    case SC_BINARY:
    case SC_VARBINARY: {
      const Text a = text_of(lt, l), b = text_of(rt, r);
      return compare_binary(a.n, a.p, b.n, b.p);
    }
    case SC_CSTRING: {
      const Text a = text_of(lt, l), b = text_of(rt, r);
      return compare_binary(a.n, a.p, b.n, b.p);
    }
    case SC_CHAR:
    case SC_VARCHAR: {
      const Text a = text_of(lt, l), b = text_of(rt, r);
      return compare_text_collated(a.n, a.p, b.n, b.p, collation);
    }
    case SC_TIME: return compare_time(l, r);
    case SC_DATE: return compare_date(l, r);
    case SC_TIMESTAMP: return compare_timestamp(l, r);
    // The plain difference can go beyond 1: false against unknown is -2. Use only its sign.
    case SC_BOOLEAN: return static_cast<int>(l[0]) - static_cast<int>(r[0]);
    case SC_UNSIGNED:
    case SC_SIGNED:
      return sign_of(calc_read_int(code, type_length(lt), l) -
                     calc_read_int(type_storage(rt), type_length(rt), r));
    case SC_FLOAT: {
      const std::uint32_t wa = type_length(lt), wb = type_length(rt);
      if ((wa != 4 && wa != 8) || (wb != 4 && wb != 8)) {
        set_last_conversion_code(err::kCalculationNotImplemented);
        return 0;
      }
      const double a = calc_read_double(wa, l), b = calc_read_double(wb, r);
      if (a < b) return -1;
      return 1 - (a == b);  // a NaN counts the left as greater
    }
    case SC_MONEY:
    case SC_DECIMAL: return bcd_compare(type_length(lt), l, r);
    case SC_LONGBIN:
    case SC_LONGCHAR:
      set_last_conversion_code(err::kCalculationNotImplemented);
      return 0;
    default:
      set_last_conversion_code(err::kIllegalTypeInCalculation);
      return 0;
  }
}

// Codes 1 and 2 test for greater and less, 3 to 6 for equality and 8 for LIKE. The other relations
// come from the negated bit: not greater is less or equal.
std::uint8_t value_compare_op(OperatorWord op, TypeWord lt, std::uint8_t ln, const std::uint8_t* l,
                              TypeWord rt, std::uint8_t rn, const std::uint8_t* r,
                              const std::uint8_t* collation) {
  const unsigned code = op_code(op);
  const unsigned n = ln > rn ? ln : rn;
  std::uint8_t result;
  if (n != 0) {
    // Codes 4, 5 and 6 hold when the left, the right or either operand is NULL. Otherwise the
    // larger indicator decides: 1 makes the result unknown, a higher one not applicable.
    if ((code == 4 && ln) || (code == 5 && rn) || (code == 6 && (ln || rn))) result = kTrue;
    else result = n == 1 ? kUnknown : kNotApplicable;
  } else {
    switch (code) {
      case 1: result = value_compare(lt, l, rt, r, collation) > 0; break;
      case 2: result = value_compare(lt, l, rt, r, collation) < 0; break;
      case 3:
      case 4:
      case 5:
      case 6: result = value_compare(lt, l, rt, r, collation) == 0; break;
      case 8: result = value_like(lt, l, rt, r, collation); break;
      default:
        set_last_conversion_code(err::kCalculationNotImplemented);
        // Returns ahead of the negation, which would turn the failure into true.
        return kFalse;
    }
  }
  return op_negated(op) ? kTruthNot[result & 3] : result;
}

ErrorCode value_binary_op(OperatorWord op, TypeWord rt, std::uint8_t* rnull, std::uint8_t* r,
                          TypeWord lt, std::uint8_t ln, const std::uint8_t* l, TypeWord qt,
                          std::uint8_t qn, const std::uint8_t* q, const std::uint8_t* collation) {
  clear_last_conversion_code();
  const unsigned group = op_group(op);
  // In these groups a NULL operand ends the call: the larger indicator becomes the result's, and r
  // is not written. Comparisons go on, since they turn NULL into a truth value.
  if (group == kArithmetic || group == kLogical || group == kBitwise) {
    *rnull = ln > qn ? ln : qn;
    if (*rnull) return 0;
  }
  ErrorCode rc = 0;
  switch (group) {
    case kArithmetic:
      rc = arithmetic(op_code(op), rt, r, lt, l, qt, q);
      break;
    case kComparison:
    case kSearchComparison:
      *rnull = 0;
      r[0] = value_compare_op(op, lt, ln, l, qt, qn, q, collation);
      // The comparison returns only a truth value, so its errors are picked up here.
      return last_conversion_code();
    case kLogical: {
      // The mask keeps the index inside the 4 by 4 tables whatever the byte holds.
      const unsigned a = l[0] & 3, b = q[0] & 3;
      switch (op_code(op)) {
        case 1: r[0] = kTruthOr[a][b]; break;
        case 2: r[0] = kTruthAnd[a][b]; break;
        case 3: r[0] = kTruthXor[a][b]; break;
        default: rc = err::kCalculationNotImplemented;
      }
      break;
    }
    case kBitwise: {
      const unsigned code = type_storage(rt);
      const std::uint32_t w = type_length(rt);
      if ((code != SC_UNSIGNED && code != SC_SIGNED) || !int_width_ok(w)) {
        rc = err::kIllegalTypeInCalculation;
        break;
      }
      // Operands are widened by their own signedness first: a signed 1-byte FF is -1, so OR with 0
      // into 4 bytes gives FFFFFFFF.
      const std::int64_t a = calc_read_int(type_storage(lt), type_length(lt), l);
      const std::int64_t b = calc_read_int(type_storage(qt), type_length(qt), q);
      switch (op_code(op)) {
        case 1: store_integer(r, w, a | b); break;
        case 2: store_integer(r, w, a & b); break;
        case 3: store_integer(r, w, a ^ b); break;
        default: rc = err::kCalculationNotImplemented;
      }
      break;
    }
    default:
      rc = err::kCalculationNotImplemented;
  }
  if (rc != 0) set_last_conversion_code(rc);
  // With rc at 0, a warning that a helper left in the last conversion code still reaches the
  // caller.
  return rc != 0 ? rc : last_conversion_code();
}

ErrorCode value_unary_op(OperatorWord op, TypeWord t, std::uint8_t* rnull, std::uint8_t* r,
                         std::uint8_t n, const std::uint8_t* v) {
  clear_last_conversion_code();
  const unsigned code = type_storage(t);
  const std::uint32_t w = type_length(t);
  ErrorCode rc = 0;
  switch (op_group(op)) {
    case kArithmetic:
      *rnull = n;
      if (n) return 0;
      if (op_code(op) != 6) {
        rc = err::kCalculationNotImplemented;
      } else if ((code == SC_UNSIGNED || code == SC_SIGNED) && int_width_ok(w)) {
        // Negated at 64 bits, where even -2147483648 has a positive counterpart.
        store_integer(r, w, -calc_read_int(code, w, v));
      } else if (code == SC_FLOAT && (w == 4 || w == 8)) {
        calc_write_double(w, r, -calc_read_double(w, v));
      } else if (code == SC_MONEY || code == SC_DECIMAL) {
        bcd_negate(w, r, v);
      } else {
        rc = err::kIllegalTypeInCalculation;
      }
      break;
    case kComparison:
      if (op_code(op) != 9) {
        rc = err::kCalculationNotImplemented;
        break;
      }
      *rnull = 0;
      // The NULL test is itself never NULL. For a NULL operand the plain form gives 1 and the
      // negated form 0.
      r[0] = static_cast<std::uint8_t>((n != 0) != op_negated(op));
      break;
    case kLogical:
      *rnull = n;
      if (n) return 0;
      r[0] = kTruthNot[v[0] & 3];
      break;
    case kBitwise:
      *rnull = n;
      if (n) return 0;
      if ((code == SC_UNSIGNED || code == SC_SIGNED) && int_width_ok(w))
        store_integer(r, w, ~calc_read_int(code, w, v));
      else
        rc = err::kIllegalTypeInCalculation;
      break;
    default:
      rc = err::kCalculationNotImplemented;
  }
  if (rc) set_last_conversion_code(rc);
  return rc;
}

std::size_t text_concat(std::size_t capacity, std::uint8_t* target, std::size_t la,
                        const std::uint8_t* a, std::size_t lb, const std::uint8_t* b) {
  // More than 65535 bytes is an error and nothing is written; a smaller sum that exceeds the
  // capacity is only cut.
  if (la + lb > 65535) {
    set_last_conversion_code(err::kSizeOverflowInCalculation);
    return 0;
  }
  // Zero padding in the middle would end the joined text early, so the left part's trailing zeros
  // become blanks when text follows: ab plus two zero bytes, joined with c, gives ab, two blanks
  // and c.
  const bool join_blanks = lb > 0 && b[0] != 0 && la > 0;
  std::size_t na = la, nb = lb;
  if (la + lb > capacity) {
    set_last_conversion_code(err::kValueTruncated);
    // The left text has priority and the right one gets the remainder: abc and def in 5 bytes give
    // na = 3 and nb = 2, so abcde.
    na = la < capacity ? la : capacity;
    nb = lb < capacity - na ? lb : capacity - na;
  }
  std::memmove(target, a, na);
  if (join_blanks)
    for (std::size_t i = na; i > 0 && target[i - 1] == 0; --i) target[i - 1] = ' ';
  std::memmove(target + na, b, nb);
  return na + nb;
}

int like_match_collated(std::size_t plen, const std::uint8_t* pat, std::size_t vlen,
                        const std::uint8_t* val, bool exact, const std::uint8_t* table) {
  // Choosing the map here means the table is tested once a call and not for each character.
  if (table) return like_match(plen, pat, vlen, val, exact, [table](std::uint8_t c) { return table[c]; });
  return like_match(plen, pat, vlen, val, exact, [](std::uint8_t c) { return c; });
}

int wildcard_compare(std::size_t plen, const std::uint8_t* pat, std::size_t vlen,
                     const std::uint8_t* val, bool exact) {
  return like_match_collated(plen, pat, vlen, val, exact, nullptr);
}

int wildcard_compare16(std::size_t plen, const std::uint16_t* pat, std::size_t vlen,
                       const std::uint16_t* val) {
  return like_match(plen, pat, vlen, val, false, [](std::uint16_t c) { return c; });
}

// The left operand is the value and the right one the pattern, while the matching functions take
// the pattern first, so the operands swap places in the calls below.
bool value_like(TypeWord lt, const std::uint8_t* l, TypeWord rt, const std::uint8_t* r,
                const std::uint8_t* collation) {
  switch (type_storage(lt)) {
    case SC_UNICODE: {
      // Copies the units before the first zero one into an aligned array, since the operand's
      // bytes need not be aligned for 16-bit reads.
      auto units = [](TypeWord t, const std::uint8_t* d, std::uint16_t* out) {
        std::size_t n = 0;
        for (; n < type_length(t) / 2; ++n) {
          std::memcpy(&out[n], d + 2 * n, 2);
          if (out[n] == 0) break;
        }
        return n;
      };
      std::uint16_t* a = new std::uint16_t[type_length(lt) / 2 + 1];
      std::uint16_t* b = new std::uint16_t[type_length(rt) / 2 + 1];
      const std::size_t na = units(lt, l, a), nb = units(rt, r, b);
      const bool match = wildcard_compare16(nb, b, na, a) == 0;
      delete[] a;
      delete[] b;
      return match;
    }
    case SC_CSTRING: {
      const Text a = text_of(lt, l), b = text_of(rt, r);
      return wildcard_compare(b.n, b.p, a.n, a.p, false) == 0;
    }
    case SC_CHAR:
    case SC_VARCHAR: {
      // Padding is dropped on both sides first. A 4-byte CHAR holding ab would otherwise keep two
      // zero bytes that the pattern a? does not account for.
      Text a = text_of(lt, l), b = text_of(rt, r);
      while (a.n > 0 && a.p[a.n - 1] == 0) --a.n;
      while (b.n > 0 && b.p[b.n - 1] == 0) --b.n;
      return like_match_collated(b.n, b.p, a.n, a.p, false, collation) == 0;
    }
    // Dates and times have no pattern form, so LIKE is plain equality for them.
    case SC_TIME: return compare_time(l, r) == 0;
    case SC_DATE: return compare_date(l, r) == 0;
    case SC_TIMESTAMP: return compare_timestamp(l, r) == 0;
    default:
      set_last_conversion_code(err::kIllegalTypeInCalculation);
      return false;
  }
}

}  // namespace brenvox
