#include "engine/compiler/lexunit.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/compiler/keywords.h"
#include "engine/compiler/literal.h"

namespace brenvox {

namespace {

// Character classes of the 8-bit character set.
constexpr std::uint8_t kControl = 1, kSpace = 2, kPunct = 8, kBlank = 4, kDigit = 16,
                       kHex = 32, kUpper = 64, kLower = 128;

// The order of the assignments matters: later loops overwrite the class set by earlier ones, so
// tab stops being a control character and digits and letters stop being punctuation. The hex bit
// is added with |= so that A to F stay letters as well.
constexpr auto build_classes() {
  struct Table { std::uint8_t c[256]; } t{};
  for (int i = 0; i < 32; ++i) t.c[i] = kControl;
  for (int c : {'\t', '\n', '\v', '\f', '\r'}) t.c[c] = kSpace;
  t.c[0x20] = kBlank;
  for (int c = '!'; c <= '~'; ++c) t.c[c] = kPunct;
  for (int c = '0'; c <= '9'; ++c) t.c[c] = kDigit;
  for (int c = 'A'; c <= 'Z'; ++c) t.c[c] = kUpper;
  for (int c = 'a'; c <= 'z'; ++c) t.c[c] = kLower;
  for (int c = 'A'; c <= 'F'; ++c) t.c[c] |= kHex;
  for (int c = 'a'; c <= 'f'; ++c) t.c[c] |= kHex;
  for (int c = 0x80; c <= 0x86; ++c) t.c[c] = kUpper;
  for (int c : {0xAE, 0xAF, 0xCB, 0xCC, 0xCD, 0xCE}) t.c[c] = kUpper;
  for (int c = 0x87; c <= 0x9F; ++c) t.c[c] = kLower;
  for (int c : {0xA7, 0xBE, 0xBF, 0xCF, 0xD8}) t.c[c] = kLower;
  return t;
}
constexpr auto kClasses = build_classes();

// The cast keeps characters from 0x80 up from becoming negative indexes where char is signed.
inline std::uint8_t cls(char c) { return kClasses.c[static_cast<unsigned char>(c)]; }
inline bool is_space(char c) { return (cls(c) & (kSpace | kBlank)) != 0; }
inline bool is_digit(char c) { return (cls(c) & kDigit) != 0; }
inline bool is_hex(char c) { return (cls(c) & (kDigit | kHex)) != 0; }
inline bool is_letter(char c) { return (cls(c) & (kUpper | kLower)) != 0; }
inline bool is_newline(char c) { return c == '\n' || c == '\r'; }

// Scanned strings and binaries are limited to 65535 bytes; two hex digits make a byte, hence
// 131070 digits.
constexpr std::size_t kMaxString = 65535;
constexpr std::size_t kMaxHexDigits = 131070;
constexpr std::size_t kMaxStreamPayload = 0xFFFF;
constexpr unsigned kMaxScale = 127;

// Returns 0 so that a scanning method can report and leave in one statement. The argument is
// copied, so it may point into a temporary buffer.
int fail(LexError* err, int code, std::uint16_t line, const char* arg = "") {
  err->code = code;
  err->line = line;
  str_copy_bounded(sizeof err->arg, err->arg, arg);
  return 0;
}

// Shortens the offending text to fit the error argument; a quote of 0 leaves it unquoted.
int fail_text(LexError* err, int code, std::uint16_t line, const char* text, std::size_t n,
              char quote) {
  char buf[32];
  token_text_truncate(text, n, quote, buf);
  return fail(err, code, line, buf);
}

// The caller must have checked the character with is_hex, because anything that is not a digit or
// a to f is treated as an upper-case letter.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Holds references to the caller's state and token, so each advance of the position is kept after
// the scanner itself is gone.
class Scanner {
 public:
  Scanner(std::uint32_t options, LexerState& s, LexerToken& t, LexError* e)
      : options_(options), s_(s), t_(t), err_(e) {}

  int next();

 private:
  int line_marker() {
    t_.kind = tok::kLine;
    t_.line = s_.line;
    return 1;
  }
  // Takes the result of a literal constructor directly: null means memory ran out, and otherwise
  // the token becomes the owner of the value.
  int literal(ValueRecord* v) {
    if (v == nullptr) return fail(err_, err::kOutOfMemory, s_.line);
    t_.kind = tok::kLiteral;
    t_.value = v;
    return 1;
  }
  int punctuation(const char* text, std::size_t n);
  int name();
  int number(const char* start, bool money, bool negate);
  int string();
  int binary(bool quoted);
  int operator_token();

  std::uint32_t options_;
  LexerState& s_;
  LexerToken& t_;
  LexError* err_;
};

int Scanner::next() {
  for (;;) {
    const char* p = s_.pos;
    // Inside a comment the skip stops at slashes, stars, line ends and the end of text, since
    // these can change the depth or the line count.
    if (s_.comment_depth > 0) {
      while (*p != '\0' && *p != '/' && *p != '*' && !is_newline(*p)) ++p;
    } else {
      while (is_space(*p) && !is_newline(*p)) ++p;
    }
    s_.pos = p;
    // A line end gives a line token even inside a comment, which keeps the consumer's line number
    // in step. The count goes up first, so the token carries the number of the line that begins.
    if (is_newline(*p)) {
      ++s_.pos;
      ++s_.line;
      t_.line = s_.line;
      return line_marker();
    }
    // The comment depth is left as it is, so text that ends inside a comment is continued by the
    // next chunk.
    if (*p == '\0') return 0;
    if (p[0] == '/' && p[1] == '*') {
      // Nested openings leave comment_line alone, so it keeps pointing at the outermost comment.
      if (s_.comment_depth == 0) s_.comment_line = s_.line;
      ++s_.comment_depth;
      s_.pos = p + 2;
      continue;
    }
    if (p[0] == '*' && p[1] == '/') {
      if (s_.comment_depth == 0) return fail(err_, err::kIllegalToken, s_.line, "'*/'");
      --s_.comment_depth;
      s_.pos = p + 2;
      continue;
    }
    // A slash or star that forms no comment mark is stepped over here; without this the loop would
    // stop at it forever.
    if (s_.comment_depth > 0) {
      ++s_.pos;
      continue;
    }
    break;
  }

  const char* p = s_.pos;
  // The lowest 32-bit integer needs its own case because number() scans digits without the sign
  // and refuses 2147483648. A following digit, point or exponent means a longer number, which
  // takes the normal path.
  if (p[0] == '-' && std::strncmp(p + 1, "2147483648", 10) == 0 && !is_digit(p[11]) &&
      p[11] != '.' && p[11] != 'E' && p[11] != 'e') {
    s_.pos = p + 11;
    return literal(literal_integer(INT32_MIN));
  }
  // Both binary forms must be tried before numbers and names, or 0x1F would scan as the number 0
  // and x'1F' as the name x.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    s_.pos = p + 2;
    return binary(false);
  }
  if ((p[0] == 'x' || p[0] == 'X') && (p[1] == '\'' || p[1] == '"')) {
    // The position is left on the quote, which binary() reads to know what must close the literal.
    s_.pos = p + 1;
    return binary(true);
  }
  if (p[0] == '$') {
    const char* q = p + 1;
    bool spaced = false;
    // Space, including line ends, may stand between the dollar sign and the amount, and a sign may
    // come directly before the digits, as in "$ -5".
    while (is_space(*q)) {
      spaced = true;
      ++q;
    }
    bool negate = false, signed_ = false;
    if (*q == '+' || *q == '-') {
      negate = *q == '-';
      signed_ = true;
      ++q;
    }
    if (is_digit(*q)) {
      // Line ends skipped inside the amount give no line token, so they are counted here. The
      // token keeps the line of its dollar sign, set before scanning began.
      for (const char* r = p + 1; r < q; ++r)
        if (is_newline(*r)) ++s_.line;
      return number(q, true, negate);
    }
    // A dollar sign with no amount can still begin a name, but not when a space or a sign follows
    // it.
    if (spaced || signed_ || p[1] == '\0') return fail(err_, err::kIllegalToken, s_.line, "$");
    return name();
  }
  // strchr would also find the terminating zero, but the end of text has already returned above. A
  // point is taken here, so a decimal must begin with a digit: ".5" gives a point and then the
  // integer 5.
  if (std::strchr("{};,():|&^.%~[]", *p) != nullptr) return punctuation(p, 1);
  if (*p == '\'' || *p == '"') return string();
  if (is_digit(*p)) return number(p, false, false);
  if (is_letter(*p) || *p == '_') return name();
  return operator_token();
}

int Scanner::punctuation(const char* text, std::size_t n) {
  std::memcpy(t_.text, text, n);
  t_.text[n] = '\0';
  s_.pos = text + n;
  // The lookup supplies both kind and sub-kind, so the marks sent here need entries in the keyword
  // table.
  keyword_lookup(t_.text, &t_.kind, &t_.sub);
  return 1;
}

int Scanner::name() {
  // The first character is accepted unchecked because next() has already chosen it; it may be a
  // letter, an underscore or a dollar sign.
  const char* start = s_.pos;
  const char* p = start + 1;
  while (is_letter(*p) || is_digit(*p) || *p == '#' || *p == '_') ++p;
  std::size_t n = static_cast<std::size_t>(p - start);
  // The buffer of 32 bytes leaves room for 31 characters and the zero byte.
  if (n >= sizeof t_.text) return fail_text(err_, err::kIdentifierTooLong, s_.line, start, n, '\'');
  std::memcpy(t_.text, start, n);
  t_.text[n] = '\0';
  s_.pos = p;
  // The text stays as written even for a keyword, so a keyword accepted as an identifier keeps its
  // spelling.
  if (!keyword_lookup(t_.text, &t_.kind, &t_.sub)) {
    t_.kind = tok::kName;
    t_.sub = 0;
  }
  return 1;
}

int Scanner::number(const char* start, bool money, bool negate) {
  const char* p = start;
  while (is_digit(*p)) ++p;
  std::size_t int_digits = static_cast<std::size_t>(p - start);
  // An amount of money is a decimal even without a point: "$5" has scale 0.
  bool decimal = money;
  std::size_t frac_digits = 0;
  if (*p == '.') {
    decimal = true;
    ++p;
    const char* f = p;
    while (is_digit(*p)) ++p;
    frac_digits = static_cast<std::size_t>(p - f);
  }
  std::string text(start, static_cast<std::size_t>(p - start));
  // An exponent makes the number a float whether or not it has a point. The text is taken again
  // with the exponent, both for the conversion and for messages; money may not have one.
  if (*p == 'E' || *p == 'e') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    while (is_digit(*q)) ++q;
    text.assign(start, static_cast<std::size_t>(q - start));
    s_.pos = q;
    if (money) return fail_text(err_, err::kIllegalToken, s_.line, text.data(), text.size(), 0);
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    double v = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE || !std::isfinite(v))
      return fail_text(err_, err::kFloatOutOfRange, s_.line, text.data(), text.size(), '\'');
    return literal(literal_float(v));
  }
  s_.pos = p;
  if (decimal) {
    std::size_t digits = int_digits + frac_digits;
    // Two digits go into a byte and one more digit is needed for the sign, rounded up. "1.5" has 2
    // digits and takes (2 + 2) / 2 = 2 bytes; "12.5" has 3 and also takes 2.
    std::size_t length = (digits + 2) / 2;
    // The type word keeps the scale in 7 bits and a code stream the length in
    // 16; a literal beyond either cannot be represented.
    if (frac_digits > kMaxScale)
      return fail_text(err_, err::kTypeScaleTooLarge, s_.line, text.data(), text.size(), '\'');
    if (length > kMaxStreamPayload)
      return fail_text(err_, err::kTypeSizeTooLarge, s_.line, text.data(), text.size(), '\'');
    return literal(literal_decimal(text.data(), text.size(), static_cast<unsigned>(length),
                                   static_cast<unsigned>(frac_digits), money, negate));
  }
  std::int64_t v = 0;
  for (char c : text) {
    v = v * 10 + (c - '0');
    // Testing after each digit stops the scan long before the 64-bit sum could overflow, however
    // many digits follow.
    if (v > INT32_MAX)
      return fail_text(err_, err::kIntegerTooLarge, s_.line, text.data(), text.size(), '\'');
  }
  return literal(literal_integer(static_cast<std::int32_t>(v)));
}

int Scanner::string() {
  const char quote = *s_.pos;
  const char* start = s_.pos + 1;
  const char* p = start;
  std::string value;
  for (;;) {
    char c = *p;
    // Without the session option a line end counts as a missing closing quote; with it, the line
    // end becomes part of the value.
    bool broken_line = is_newline(c) && (options_ & kOptionStringLineBreaks) == 0;
    if (c == '\0' || broken_line || value.size() > kMaxString) {
      s_.pos = p;
      return fail_text(err_, err::kUnterminatedString, s_.line, start,
                       static_cast<std::size_t>(p - start), quote);
    }
    if (c == quote) {
      // A doubled quote stands for one quote character: 'it''s' gives it's. The first of the pair
      // is skipped and the second stored.
      if (p[1] != quote) break;
      ++p;
    } else if (is_newline(c)) {
      // Later tokens need the new line number, while the string token keeps the line on which it
      // began.
      ++s_.line;
    }
    value.push_back(c);
    ++p;
  }
  if (value.size() > kMaxString) {
    s_.pos = p;
    return fail_text(err_, err::kUnterminatedString, s_.line, start,
                     static_cast<std::size_t>(p - start), quote);
  }
  s_.pos = p + 1;
  return literal(literal_varchar(value.data(), value.size()));
}

int Scanner::binary(bool quoted) {
  char quote = 0;
  if (quoted) quote = *s_.pos++;
  const char* start = s_.pos;
  const char* p = start;
  while (is_hex(*p)) ++p;
  std::size_t digits = static_cast<std::size_t>(p - start);
  bool closed = !quoted || *p == quote;
  // The position moves past the literal before the checks, so it is already behind the scanned
  // digits when an error is reported.
  s_.pos = closed && quoted ? p + 1 : p;
  if (digits > kMaxHexDigits)
    return fail_text(err_, err::kBinaryTooLong, s_.line, start, digits, quote);
  if (digits == 0 || !closed)
    return fail_text(err_, err::kBinaryBadEnd, s_.line, start, digits, quote);
  std::string bytes((digits + 1) / 2, '\0');
  std::size_t i = 0, d = 0;
  // With an odd count the first digit forms a byte of its own, as if a zero stood before it: 0xABC
  // gives the bytes 0A BC.
  if (digits % 2 == 1) bytes[i++] = static_cast<char>(hex_value(start[d++]));
  for (; d < digits; d += 2)
    bytes[i++] = static_cast<char>(hex_value(start[d]) << 4 | hex_value(start[d + 1]));
  return literal(literal_varbin(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                bytes.size()));
}

// Takes the first table entry that the text begins with, so "*=*" must come before "*=" and that
// before "*". The token text stays empty, and describe_token then gets the spelling from the
// keyword table.
int Scanner::operator_token() {
  const char* p = s_.pos;
  struct Op {
    const char* text;
    std::uint8_t kind;
  };
  // Longest forms first.
  static constexpr Op ops[] = {
      {"*=*", 70}, {"/=\\", 70}, {"!=", 65}, {"*=", 68}, {"++", 72}, {"--", 73},
      {"->", 71},  {"/=", 68},   {"<=", 67}, {"<>", 65}, {"==", 64}, {"=\\", 69},
      {"=*", 69},  {">=", 66},   {"!", 50},  {"*", 54},  {"+", 52},  {"-", 53},
      {"/", 55},   {"<", 62},    {"=", 63},  {">", 61}};
  for (const Op& op : ops) {
    std::size_t n = std::strlen(op.text);
    if (std::strncmp(p, op.text, n) == 0) {
      t_.kind = op.kind;
      s_.pos = p + n;
      return 1;
    }
  }
  char text[2] = {*p, '\0'};
  return fail_text(err_, err::kIllegalToken, s_.line, text, 1, '\'');
}

}  // namespace

int lex_next_token(std::uint32_t session_options, LexerState& state, LexerToken& token,
                   LexError* err) {
  err->code = 0;
  if (state.chunk == nullptr || state.pos == nullptr) return 1;
  // Clearing drops the value pointer without freeing it, so the caller must have taken over or
  // released the previous token's value.
  token_record_clear(token);
  token.line = state.line;
  if (state.line == 0) {
    state.line = 1;
    token.kind = tok::kLine;
    token.line = 1;
    return 1;
  }
  if (state.chunk->value != nullptr) {
    ValueRecord* v = state.chunk->value;
    // Detaching the value passes ownership on and lets the next call go on to the text. Inside an
    // open comment the value is skipped like text, and so has to be freed here.
    state.chunk->value = nullptr;
    if (state.comment_depth == 0) {
      token.kind = tok::kLiteral;
      token.value = v;
      return 1;
    }
    literal_free(v);
  }
  return Scanner(session_options, state, token, err).next();
}

// Line number and comment depth are kept, so the chunks read as one continuous text; lexer_reset
// starts afresh.
void lexer_set_source(SubmittedText* chunk, LexerState& state) {
  state.chunk = chunk;
  state.pos = chunk != nullptr ? chunk->text : nullptr;
}

void lexer_reset(LexerState& state) { state = LexerState{}; }

void token_record_clear(LexerToken& token) {
  token.kind = 0;
  token.sub = 0;
  token.line = 0;
  token.value = nullptr;
  token.text[0] = '\0';
}

// The pointer is cleared after freeing, so a second release does no harm.
void token_release_value(LexerToken& token) {
  literal_free(token.value);
  token.value = nullptr;
}

// Written text is preferred, so messages show the user's own spelling. Literals and operators have
// no text and are described from their value or the keyword table.
void describe_token(const LexerToken& token, char* out) {
  if (token.kind == tok::kNone || token.kind == tok::kEnd) {
    std::strcpy(out, "end of program");
  } else if (token.text[0] != '\0') {
    token_text_truncate(token.text, std::strlen(token.text), '\'', out);
  } else if (token.kind == tok::kLiteral) {
    if (token.value != nullptr)
      literal_describe(token.value, out);
    else
      out[0] = '\0';
  } else {
    char buf[16];
    keyword_text(token.kind, token.sub, buf);
    std::strcpy(out, buf);
  }
}

bool char_is_letter(char c) { return is_letter(c); }
bool char_is_digit(char c) { return is_digit(c); }

// The output is at most 31 characters and a zero byte: 29 of text with quotes, 31 without. A
// quoted name of 40 characters becomes 26 characters, three dots and two quotes. The input needs
// no terminating zero, as its length is given.
void token_text_truncate(const char* text, std::size_t length, char quote, char* out) {
  std::size_t room = quote != 0 ? 29 : 31;
  std::size_t o = 0;
  if (quote != 0) out[o++] = quote;
  if (length <= room) {
    std::memcpy(out + o, text, length);
    o += length;
  } else {
    std::memcpy(out + o, text, room - 3);
    o += room - 3;
    std::memcpy(out + o, "...", 3);
    o += 3;
  }
  if (quote != 0) out[o++] = quote;
  out[o] = '\0';
}

namespace {
bool is_wild(std::uint16_t c) { return c == '*' || c == '?'; }
}  // namespace

// Walks pattern and text together; a plain mismatch is ordered by the differing character, -1 when
// the pattern's is lower. For "a*c" against "abbc", the a matches, the segment "c" ends the
// pattern and is compared with the last character, and both indexes reach their ends, giving 0.
int wildcard_compare16(std::size_t pattern_length, const std::uint16_t* pattern,
                       std::size_t text_length, const std::uint16_t* text, bool exact) {
  std::size_t p = 0, t = 0;
  if (exact) {
    for (; p < pattern_length && t < text_length; ++p, ++t)
      if (pattern[p] != text[t]) return pattern[p] < text[t] ? -1 : 1;
  } else {
    while (p < pattern_length && t < text_length) {
      std::uint16_t c = pattern[p];
      if (c == '?') {
        ++p;
        ++t;
      } else if (c == '*') {
        // A star at the end accepts whatever text remains.
        if (p + 1 == pattern_length) return 0;
        std::size_t seg = p + 1, seg_end = seg;
        while (seg_end < pattern_length && !is_wild(pattern[seg_end])) ++seg_end;
        std::size_t n = seg_end - seg;
        bool found = false;
        if (n > 0) {
          if (seg_end == pattern_length) {
            // A segment that ends the pattern must match the end of the text.
            if (text_length - t >= n &&
                std::memcmp(pattern + seg, text + text_length - n, n * 2) == 0) {
              t = text_length;
              found = true;
            }
          } else {
            // A segment followed by another wildcard may stand anywhere in the remaining text; the
            // first occurrence is taken and the scan goes on behind it.
            for (std::size_t at = t; at + n <= text_length; ++at) {
              if (std::memcmp(pattern + seg, text + at, n * 2) == 0) {
                t = at + n;
                found = true;
                break;
              }
            }
          }
        }
        if (!found) return -1;
        p = seg_end;
      } else {
        if (c != text[t]) return c < text[t] ? -1 : 1;
        ++p;
        ++t;
      }
    }
    // The loop ends when the text runs out, so a final star that has nothing left to match is
    // accepted here: "ab*" matches "ab".
    if (p + 1 == pattern_length && pattern[p] == '*' && t == text_length) return 0;
  }
  if (p == pattern_length && t == text_length) return 0;
  // When one side is a prefix of the other, the shorter one sorts first: exact "ab" against "abc"
  // gives -1.
  return p < pattern_length ? 1 : -1;
}

}  // namespace brenvox
