#include "engine/builtins/text_functions.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/builtins/builtin_host.h"
#include "engine/envstore/env_store.h"
#include "engine/localfiles/file_errors.h"
#include "engine/values/long_values.h"

namespace brenvox {

namespace {

constexpr std::size_t kErrorStringMax = 256;

struct Search {
  const std::uint8_t* s = nullptr;
  std::int64_t L = 0;
  std::int64_t P = 0;
  std::int64_t index = 0;
  bool found = false;
};

// s and p (trailing blanks included) and an optional occurrence k: the
// k-th match from the front (k > 0) or the |k|-th from the back (k < 0).
// No forward match: index L; no backward match (or k = 0): index -1.
int text_search(const ArgList& args, Search* out) {
  if (!args.expect(2, 3)) return 0;
  std::size_t ls = 0, lp = 0;
  const std::uint8_t* s = builtin_text_arg(args.at(0), &ls, true, nullptr);
  if (s == nullptr) return 0;
  const std::uint8_t* p = builtin_text_arg(args.at(1), &lp, true, nullptr);
  if (p == nullptr) return 0;
  std::int32_t k = 1;
  if (args.at(2) != nullptr && !builtin_int_arg(args.at(2), &k)) return 0;
  Search r;
  r.s = s;
  r.L = static_cast<std::int64_t>(ls);
  r.P = static_cast<std::int64_t>(lp);
  auto matches = [&](std::int64_t at) { return std::memcmp(s + at, p, lp) == 0; };
  if (k > 0) {
    r.index = r.L;
    for (std::int64_t at = 0; at <= r.L - r.P; ++at)
      if (matches(at) && --k == 0) {
        r.index = at;
        r.found = true;
        break;
      }
  } else {
    r.index = -1;
    if (k < 0)
      for (std::int64_t at = r.L - r.P; at >= 0; --at)
        if (matches(at) && ++k == 0) {
          r.index = at;
          r.found = true;
          break;
        }
  }
  *out = r;
  return 1;
}

// The one text argument of the trimming and case functions.
const std::uint8_t* single_text(const ArgList& args, std::size_t* length) {
  if (!args.expect(1, 1)) return nullptr;
  return builtin_text_arg(args.first(), length, false, nullptr);
}

std::size_t without_trailing_zeros(const std::uint8_t* s, std::size_t n) {
  while (n > 0 && s[n - 1] == 0) --n;
  return n;
}

}  // namespace

namespace {

// The part that $substr takes of a text of length L from position n (1 is
// the first byte, -1 the last) for m bytes (negative: the bytes that end
// at n; absent: up to the end).
struct SubstrRange {
  std::int64_t start = 0;
  std::int64_t count = 0;
};

SubstrRange substr_range(std::int64_t L, std::int32_t n, bool has_m, std::int32_t m) {
  std::int64_t start = n < 0 ? n + L : std::int64_t{n} - 1;
  std::int64_t count = has_m ? m : L - start;
  if (count < 0) {
    start = start + count + 1;
    count = -count;
  }
  std::int64_t available;
  if (start < 0) {
    available = count + start;
    start = 0;
  } else {
    available = L - start;
  }
  // A range that begins before the text may still reach past its end.
  available = std::min(available, L - start);
  count = std::max<std::int64_t>(0, std::min(count, available));
  return {start, count};
}

// $substr of a long value reads only the part it returns, at most 65535
// bytes, into a VARBIN (from LONGBIN) or VARCHAR (from LONGCHAR).
ValueRecord* long_substr(const ValueRecord* v, std::int32_t n, bool has_m, std::int32_t m) {
  const unsigned code = v->storage() == SC_LONGBIN ? SC_VARBINARY : SC_VARCHAR;
  if (v->is_null()) return value_new_string(code, nullptr, 0);
  SubstrRange r = substr_range(long_value_length(v), n, has_m, m);
  r.count = std::min<std::int64_t>(r.count, kMaxCountedText);
  std::vector<std::uint8_t> part(static_cast<std::size_t>(r.count));
  const ErrorWord rc = blob_read_part(v->data(), static_cast<std::uint32_t>(r.start),
                                      static_cast<std::uint32_t>(r.count), part.data());
  if (rc != 0) {
    raise_packed(rc);
    return nullptr;
  }
  return value_new_string(code, reinterpret_cast<const char*>(part.data()), r.count);
}

// Reads n and the optional m of $substr (s, n [, m]).
bool substr_positions(const ArgList& args, std::int32_t* n, bool* has_m, std::int32_t* m) {
  if (!builtin_int_arg(args.at(1), n)) return false;
  *has_m = args.at(2) != nullptr;
  return !*has_m || builtin_int_arg(args.at(2), m);
}

}  // namespace

ValueRecord* builtin_substr(ValueListNode* list) {
  ArgList args(list);
  if (!args.expect(2, 3)) return nullptr;
  std::int32_t n = 0, m = 0;
  bool has_m = false;
  const ValueRecord* first = args.first() != nullptr ? args.first()->value : nullptr;
  if (first != nullptr && (first->storage() == SC_LONGBIN || first->storage() == SC_LONGCHAR)) {
    if (!substr_positions(args, &n, &has_m, &m)) return nullptr;
    return long_substr(first, n, has_m, m);
  }
  std::size_t length = 0;
  int binary = 1;
  const std::uint8_t* s = builtin_text_arg(args.at(0), &length, true, &binary);
  if (s == nullptr || !substr_positions(args, &n, &has_m, &m)) return nullptr;
  const SubstrRange r = substr_range(static_cast<std::int64_t>(length), n, has_m, m);
  const char* from = reinterpret_cast<const char*>(r.count > 0 ? s + r.start : s);
  return value_new_string(binary ? SC_VARBINARY : SC_VARCHAR, from, r.count);
}

ValueRecord* substr_of_text(const ValueRecord* s, std::int32_t n, bool has_m, std::int32_t m, bool as_varchar) {
  const bool counted = s->storage() == SC_VARCHAR;
  const std::uint8_t* bytes = counted ? s->data() + 2 : s->data();
  const std::int64_t length = counted ? counted_length(s->data()) : s->length();
  const SubstrRange r = substr_range(length, n, has_m, m);
  const char* from = reinterpret_cast<const char*>(r.count > 0 ? bytes + r.start : bytes);
  // A VARCHAR keeps trailing blanks as zero bytes: the part's own trailing
  // zero bytes, the blanks the text ends with among them, come out alike.
  if (as_varchar) return value_new_string(SC_VARCHAR, from, r.count);
  ValueRecord* part = value_new_string(SC_VARBINARY, from, r.count);
  if (part == nullptr) return nullptr;
  // The text's trailing zero bytes are the blanks it ends with: the part
  // shows those it takes as blanks, as the general form, which pads the
  // whole text first, does.
  const std::int64_t blanks_from = static_cast<std::int64_t>(without_trailing_zeros(bytes, static_cast<std::size_t>(length)));
  std::uint8_t* out = part->data() + 2;
  for (std::int64_t i = std::max(blanks_from, r.start); i < r.start + r.count; ++i) out[i - r.start] = ' ';
  return part;
}

ValueRecord* builtin_locate(ValueListNode* list) {
  ArgList args(list);
  Search r;
  if (!text_search(args, &r)) return nullptr;
  return value_new_signed(r.found ? static_cast<std::int32_t>(r.index + 1) : 0);
}

ValueRecord* builtin_left(ValueListNode* list) {
  ArgList args(list);
  Search r;
  if (!text_search(args, &r)) return nullptr;
  return new_varchar(r.s, static_cast<std::size_t>(std::max<std::int64_t>(r.index, 0)));
}

ValueRecord* builtin_right(ValueListNode* list) {
  ArgList args(list);
  Search r;
  if (!text_search(args, &r)) return nullptr;
  if (r.index < 0) return new_varchar(r.s, static_cast<std::size_t>(r.L));
  std::int64_t from = std::min(r.index + r.P, r.L);
  return new_varchar(r.s + from, static_cast<std::size_t>(r.L - from));
}

namespace {

// The n bytes of s from the first that is not a blank, as a new VARCHAR.
ValueRecord* without_leading_blanks(const std::uint8_t* s, std::size_t n) {
  std::size_t first = 0;
  while (first < n && s[first] == ' ') ++first;
  return new_varchar(s + first, n - first);
}

}  // namespace

ValueRecord* builtin_trim(ValueListNode* list) {
  ArgList args(list);
  std::size_t n = 0;
  const std::uint8_t* s = single_text(args, &n);
  if (s == nullptr) return nullptr;
  return without_leading_blanks(s, without_trailing_zeros(s, n));
}

ValueRecord* builtin_ltrim(ValueListNode* list) {
  ArgList args(list);
  std::size_t n = 0;
  const std::uint8_t* s = single_text(args, &n);
  if (s == nullptr) return nullptr;
  if (n > 0 && s[0] == 0) return new_varchar(s, 0);
  return without_leading_blanks(s, n);
}

ValueRecord* builtin_rtrim(ValueListNode* list) {
  ArgList args(list);
  std::size_t n = 0;
  const std::uint8_t* s = single_text(args, &n);
  if (s == nullptr) return nullptr;
  return new_varchar(s, without_trailing_zeros(s, n));
}

namespace {

ValueRecord* recase(ValueListNode* list, bool upper) {
  ArgList args(list);
  std::size_t n = 0;
  const std::uint8_t* s = single_text(args, &n);
  if (s == nullptr) return nullptr;
  std::string out(n, '\0');
  for (std::size_t i = 0; i < n && s[i] != 0; ++i) {
    unsigned char c = s[i];
    if (upper) {
      c = upper_byte(c);
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<unsigned char>(c - 'A' + 'a');
    }
    out[i] = static_cast<char>(c);
  }
  return new_varchar(out.data(), n);
}

}  // namespace

ValueRecord* builtin_tolower(ValueListNode* list) { return recase(list, false); }
ValueRecord* builtin_toupper(ValueListNode* list) { return recase(list, true); }

ValueRecord* builtin_typeof(ValueListNode* list) {
  ArgList args(list);
  if (!args.expect(1, 1)) return nullptr;
  const ValueRecord* v = args.first()->value;
  if (v == nullptr) {
    raise_code(err::kArgumentWithoutValue);
    return nullptr;
  }
  return value_new_signed(static_cast<std::int32_t>(dal_type_of_word(v->type)));
}

std::uint32_t value_length_of(const ValueRecord* v) {
  std::uint32_t n = 0;
  if (v != nullptr && !v->is_null()) {
    const std::uint8_t* d = v->data();
    switch (v->storage()) {
      case SC_UNICODE:
        while (2 * n + 1 < v->length() && (d[2 * n] != 0 || d[2 * n + 1] != 0)) ++n;
        break;
      case SC_VARBINARY:
      case SC_VARCHAR: n = counted_length(d); break;
      case SC_OBJNAME:
      case SC_CSTRING: n = static_cast<std::uint32_t>(strnlen(reinterpret_cast<const char*>(d), v->length())); break;
      case SC_LONGBIN:
      case SC_LONGCHAR: n = long_value_length(v); break;
      default: n = type_logical_length(v->type); break;
    }
  }
  return n;
}

ValueRecord* builtin_len(ValueListNode* list) {
  ArgList args(list);
  if (!args.expect(1, 1)) return nullptr;
  return value_new_signed(static_cast<std::int32_t>(value_length_of(args.first()->value)));
}

ValueRecord* builtin_scale(ValueListNode* list) {
  ArgList args(list);
  if (!args.expect(1, 1)) return nullptr;
  const ValueRecord* v = args.first()->value;
  unsigned scale = 0;
  if (v != nullptr && !v->is_null() && (v->storage() == SC_MONEY || v->storage() == SC_DECIMAL))
    scale = type_scale(v->type);
  return value_new_signed(static_cast<std::int32_t>(scale));
}

ValueRecord* builtin_hash(ValueListNode* list) {
  ArgList args(list);
  std::string name;
  if (!args.expect(1, 1) || !builtin_name_arg(args.first(), &name)) return nullptr;
  return value_new_signed(static_cast<std::int32_t>(name_hash(name.c_str())));
}

ValueRecord* builtin_errorstring(ValueListNode* list) {
  ArgList args(list);
  std::int16_t code = 0;
  if (!args.expect(1, 1) || !builtin_smint_arg(args.first(), &code)) return nullptr;
  std::string text;
  if (builtin_host().running_error_text != nullptr && builtin_host().running_error_text(code, &text))
    return new_varchar(text.data(), text.size());
  char buf[kErrorStringMax + 1];
  ErrorWord result = env_get_text(code, buf, sizeof buf);
  if (error_code_of(result) == err::kStoreItemNotFound) return new_null_varchar(kErrorStringMax);
  if (error_code_of(result) < 0) {
    raise_packed(result);
    return nullptr;
  }
  return new_varchar(buf, std::strlen(buf));
}

}  // namespace brenvox
