#include "engine/builtins/text_functions.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/base/names.h"
#include "engine/builtins/builtin_host.h"
#include "engine/envstore/env_store.h"
#include "engine/localfiles/file_errors.h"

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

ValueRecord* builtin_substr(ValueListNode* list) {
  ArgList args(list);
  if (!args.expect(2, 3)) return nullptr;
  if (args.first() != nullptr && args.first()->value != nullptr) {
    unsigned code = args.first()->value->storage();
    if (code == SC_LONGBIN || code == SC_LONGCHAR) {
      // Parts of long values are read through the large-object store.
      raise_code(err::kNotImplemented);
      return nullptr;
    }
  }
  std::size_t length = 0;
  int binary = 1;
  const std::uint8_t* s = builtin_text_arg(args.at(0), &length, true, &binary);
  if (s == nullptr) return nullptr;
  std::int32_t n = 0, m = 0;
  if (!builtin_int_arg(args.at(1), &n)) return nullptr;
  bool has_m = args.at(2) != nullptr;
  if (has_m && !builtin_int_arg(args.at(2), &m)) return nullptr;
  const std::int64_t L = static_cast<std::int64_t>(length);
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
  const char* from = reinterpret_cast<const char*>(count > 0 ? s + start : s);
  return value_new_string(binary ? SC_VARBINARY : SC_VARCHAR, from, count);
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

ValueRecord* builtin_trim(ValueListNode* list) {
  ArgList args(list);
  std::size_t n = 0;
  const std::uint8_t* s = single_text(args, &n);
  if (s == nullptr) return nullptr;
  n = without_trailing_zeros(s, n);
  std::size_t first = 0;
  while (first < n && s[first] == ' ') ++first;
  return new_varchar(s + first, n - first);
}

ValueRecord* builtin_ltrim(ValueListNode* list) {
  ArgList args(list);
  std::size_t n = 0;
  const std::uint8_t* s = single_text(args, &n);
  if (s == nullptr) return nullptr;
  if (n > 0 && s[0] == 0) return new_varchar(s, 0);
  std::size_t first = 0;
  while (first < n && s[first] == ' ') ++first;
  return new_varchar(s + first, n - first);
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

ValueRecord* builtin_len(ValueListNode* list) {
  ArgList args(list);
  if (!args.expect(1, 1)) return nullptr;
  const ValueRecord* v = args.first()->value;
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
      case SC_LONGCHAR:
        n = std::uint32_t{d[4]} << 24 | std::uint32_t{d[5]} << 16 | std::uint32_t{d[6]} << 8 | d[7];
        break;
      default: n = type_logical_length(v->type); break;
    }
  }
  return value_new_signed(static_cast<std::int32_t>(n));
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
  if (error_code_of(result) == env_error::kItemNotFound) return new_null_varchar(kErrorStringMax);
  if (error_code_of(result) < 0) {
    raise_packed(result);
    return nullptr;
  }
  return new_varchar(buf, std::strlen(buf));
}

}  // namespace brenvox
