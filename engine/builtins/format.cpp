#include "engine/builtins/format.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/base/names.h"
#include "engine/values/litcalc.h"
#include "engine/values/text_util.h"

namespace brenvox {

namespace {

struct Spec {
  bool left = false;
  char fill = ' ';
  std::int32_t width = 0;
  std::int32_t precision = -1;
  int letter_case = 0;  // 1 upper, -1 lower
  char conversion = 0;
};

// The arguments after the format, taken one by one.
class Args {
 public:
  explicit Args(ValueListNode* first) : next_(first) {}
  bool empty() const { return next_ == nullptr; }
  // The next value, now owned by the caller (null when none is left, or
  // when the entry has no value).
  ValueRecord* take() {
    if (next_ == nullptr) return nullptr;
    ValueRecord* v = next_->value;
    next_->value = nullptr;
    next_ = next_->next;
    return v;
  }

 private:
  ValueListNode* next_;
};

// The text form of a value for %c %d %f %i %p %s %u; false when the
// conversion failed (it has raised its error).
bool text_form(const Spec& spec, ValueRecord* v, std::string* out) {
  if (v->is_null()) {
    value_release(v);
    *out = "$NULL";
    return true;
  }
  unsigned code = v->storage();
  if ((code == SC_MONEY || code == SC_DECIMAL) && spec.precision >= 0 && spec.precision <= 60) {
    v = value_convert(type_word_of(code, 0, static_cast<unsigned>(spec.precision)), v);
    if (v == nullptr) return false;
  }
  if (v->storage() != SC_VARCHAR) {
    v = value_convert(type_word_of(SC_VARCHAR, 0), v);
    if (v == nullptr) return false;
  }
  out->assign(reinterpret_cast<const char*>(v->data() + 2), counted_length(v->data()));
  value_release(v);
  // The trailing blanks of a VARCHAR are zero bytes: show them as blanks.
  text_pad_blanks(out->size(), reinterpret_cast<std::uint8_t*>(out->data()));
  return true;
}

// Pads (justified by the flag, with the fill character) or cuts to the
// field length, as a fixed-width text of that length would hold it.
void fit(const Spec& spec, std::string* piece) {
  std::size_t c = piece->size();
  std::size_t field = c;
  if (spec.width >= 1 && static_cast<std::size_t>(spec.width) > c) field = static_cast<std::size_t>(spec.width);
  if (spec.precision > 0 && static_cast<std::size_t>(spec.precision) < field && spec.conversion != 'f' &&
      spec.conversion != 'p')
    field = static_cast<std::size_t>(spec.precision);
  // The result is a counted text: a wider field could never be held.
  field = std::min(field, kMaxCountedText);
  if (field < c) {
    piece->resize(field);
  } else if (field > c) {
    std::string fill(field - c, spec.fill);
    *piece = spec.left ? *piece + fill : fill + *piece;
  }
}

void apply_case(const Spec& spec, std::string* piece) {
  for (char& ch : *piece) {
    auto c = static_cast<unsigned char>(ch);
    if (spec.letter_case > 0) c = upper_byte(c);
    if (spec.letter_case < 0 && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    ch = static_cast<char>(c);
  }
}

// Digits from i on; the number read (leading zeros skipped).
std::int32_t digits(const std::string& f, std::size_t* i) {
  std::int64_t n = 0;
  while (*i < f.size() && f[*i] >= '0' && f[*i] <= '9') {
    if (n < 100000) n = n * 10 + (f[*i] - '0');
    ++*i;
  }
  return static_cast<std::int32_t>(n);
}

char escaped(char c) {
  switch (c) {
    case 'b': return 8;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    default: return c;
  }
}

}  // namespace

ValueRecord* builtin_format(ValueListNode* list) {
  ArgList all(list);
  std::size_t length = 0;
  const std::uint8_t* bytes = builtin_text_arg(all.first(), &length, true, nullptr);
  if (bytes == nullptr) return nullptr;
  const std::string f(reinterpret_cast<const char*>(bytes), length);
  Args args(all.first()->next);
  std::string result;
  // The result is a counted text: what goes beyond it is never kept.
  auto put = [&result](std::string_view text) {
    result.append(text.substr(0, kMaxCountedText - std::min(result.size(), kMaxCountedText)));
  };
  std::size_t i = 0;
  while (i < f.size()) {
    char c = f[i];
    if (c != '\\' && c != '%') {
      put(std::string_view(&f[i], 1));
      ++i;
      continue;
    }
    if (c == '\\') {
      if (i + 1 >= f.size()) break;
      const char e = escaped(f[i + 1]);
      put(std::string_view(&e, 1));
      i += 2;
      continue;
    }
    const std::size_t begin = i++;
    Spec spec;
    if (i < f.size() && f[i] == '-') {
      spec.left = true;
      ++i;
    }
    if (i < f.size() && f[i] == '*') {
      spec.width = builtin_value_int(args.take());
      ++i;
    } else {
      if (i < f.size() && f[i] == '0') spec.fill = '0';
      spec.width = digits(f, &i);
    }
    if (i < f.size() && f[i] == '.') {
      ++i;
      if (i < f.size() && f[i] == '*') {
        spec.precision = builtin_value_int(args.take());
        ++i;
      } else if (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        spec.precision = digits(f, &i);
      }
    }
    if (i < f.size() && f[i] == '^') {
      spec.letter_case = 1;
      ++i;
    } else if (i < f.size() && f[i] == '!') {
      spec.letter_case = -1;
      ++i;
    }
    if (i >= f.size()) break;  // cut short by the end of the format
    spec.conversion = f[i++];
    switch (spec.conversion) {
      case 'X':
      case 'x': {
        if (args.empty()) break;
        ValueRecord* v = args.take();
        ValueRecord* hex = v != nullptr ? value_to_hex_text(spec.conversion == 'X', spec.width, v) : nullptr;
        value_release(v);
        if (hex != nullptr) put({reinterpret_cast<const char*>(hex->data() + 2), counted_length(hex->data())});
        value_release(hex);
        break;
      }
      case 'c': case 'd': case 'f': case 'i': case 'p': case 's': case 'u': {
        if (args.empty()) break;
        ValueRecord* v = args.take();
        std::string piece;
        if (v == nullptr || !text_form(spec, v, &piece)) break;
        fit(spec, &piece);
        apply_case(spec, &piece);
        put(piece);
        break;
      }
      default:
        put(std::string_view(f).substr(begin, i - begin));
        break;
    }
  }
  return new_varchar(result.data(), result.size());
}

}  // namespace brenvox
