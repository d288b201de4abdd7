/*
 * Scans submitted text one character at a time and copies it out with password operands replaced
 * by a placeholder. The mode decides which function receives a character: plain text, a string
 * literal or an operand. A string's content is undoubled, passed through a nested filter and
 * doubled again on the way out, so strings within strings are covered to any depth. Typed values
 * enter through item, which must be called at the point where the value stands in the text. The
 * end of a program must be reported through finish, or its state would leak into the next one.
 */
#include "engine/apilog/secret_filter.h"

namespace brenvox {

namespace {

// Bytes from 0x80 up count as word characters, so a non-ASCII letter attached to PASSWORD makes it
// a different word.
bool is_word_char(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
         u == '#' || u == '$' || u >= 0x80;
}

// Control characters and the zero byte count as blanks too. The unsigned cast keeps bytes from
// 0x80 up from comparing as negative and passing for blanks.
bool is_blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool is_quote(char c) { return c == '\'' || c == '"'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Where a statement's clause ends, outside brackets.
bool ends_operand(char c) { return c == ';' || c == ','; }

}  // namespace

SecretFilter::SecretFilter() = default;
SecretFilter::~SecretFilter() = default;

void SecretFilter::end_word() {
  in_word_ = false;
  if (word_ == "PASSWORD") mode_ = Mode::operand_ahead;
  word_.clear();
}

// The inner text's characters go back into the string with its quote doubled.
void SecretFilter::inner_to(const std::string& inner, std::string* out) const {
  for (char ch : inner) {
    if (ch == quote_) *out += ch;
    *out += ch;
  }
}

void SecretFilter::end_string(std::string* out) {
  std::string inner;
  // The nested filter may itself hold a quote back, which has to go out before the quote that
  // closes this string.
  inner_->finish(&inner);
  inner_to(inner, out);
  *out += quote_;
  mode_ = Mode::text;
  previous_ = 0;
}

void SecretFilter::feed(char c, std::string* out) {
  std::string inner;
  switch (mode_) {
    case Mode::string:
      if (c == quote_) {
        mode_ = Mode::string_quote;  // held until the next character tells
        return;
      }
      inner_->feed(c, &inner);
      inner_to(inner, out);
      return;
    case Mode::string_quote:
      if (c == quote_) {
        // A doubled quote reaches the nested filter as one: 'it''s' is scanned as it's and written
        // as it''s.
        inner_->feed(c, &inner);
        inner_to(inner, out);
        mode_ = Mode::string;
        return;
      }
      // The held quote did end the string, so it is written first and c is then read as ordinary
      // text.
      end_string(out);
      text_char(c, out);
      return;
    case Mode::operand_ahead:
    case Mode::operand:
      operand_char(c, out);
      return;
    case Mode::text:
      text_char(c, out);
      return;
  }
}

// Inside a comment only the nesting changes; a consumed "*" or "/" cannot
// start the next marker.
void SecretFilter::comment_char(char c) {
  if (previous_ == '/' && c == '*') {
    ++comment_depth_;
    c = 0;
  } else if (previous_ == '*' && c == '/') {
    --comment_depth_;
    c = 0;
  }
  previous_ = c;
}

void SecretFilter::text_char(char c, std::string* out) {
  if (comment_depth_ > 0) {
    *out += c;
    comment_char(c);
    return;
  }
  if (in_word_) {
    if (is_word_char(c)) {
      // Nine characters are one more than PASSWORD has, enough to tell PASSWORDS from it without
      // storing long words.
      if (word_.size() < 9) word_ += upper(c);
      *out += c;
      previous_ = c;
      return;
    }
    end_word();
    // The character that ended the word may already begin the operand, as in password'x', so it
    // must not be copied out as text.
    if (mode_ == Mode::operand_ahead) {
      operand_char(c, out);
      return;
    }
  }
  if (previous_ == '/' && c == '*') {
    comment_depth_ = 1;
    *out += c;
    previous_ = 0;
    return;
  }
  previous_ = c;
  *out += c;
  if (is_quote(c)) {
    quote_ = c;
    mode_ = Mode::string;
    inner_ = std::make_unique<SecretFilter>();
  } else if (is_word_char(c)) {
    in_word_ = true;
    word_ = upper(c);
  }
}

void SecretFilter::operand_char(char c, std::string* out) {
  if (mode_ == Mode::operand_ahead) {
    if (is_blank(c)) {
      *out += c;
      return;
    }
    mode_ = Mode::text;
    if (ends_operand(c) || c == ')') {  // PASSWORD without an operand
      text_char(c, out);
      return;
    }
    *out += kHiddenSecret;
    // The placeholder is written once, here. The first character then falls through to the checks
    // below, because it may itself open a string or a bracket.
    mode_ = Mode::operand;
    bracket_depth_ = 0;
    operand_quote_ = 0;
    previous_ = 0;
  }
  if (operand_quote_ != 0) {
    if (c == operand_quote_) operand_quote_ = 0;  // a doubled quote opens it again
    return;
  }
  if (comment_depth_ > 0) {
    comment_char(c);
    return;
  }
  const char before = previous_;
  previous_ = c;
  if (before == '/' && c == '*') {
    comment_depth_ = 1;
    previous_ = 0;
  } else if (is_quote(c)) {
    operand_quote_ = c;
  } else if (c == '(' || c == '[') {
    ++bracket_depth_;
  } else if ((c == ')' || c == ']') && bracket_depth_ > 0) {
    --bracket_depth_;
  } else if (bracket_depth_ == 0 && (ends_operand(c) || c == ')')) {
    mode_ = Mode::text;
    previous_ = 0;
    text_char(c, out);
  }
}

// A value also ends a word, so PASSWORD sent without a trailing blank is still recognized. After a
// hidden value the mode is operand, so text that continues the operand is dropped up to its end.
SecretFilter::ItemShown SecretFilter::item(std::string* out) {
  if (mode_ == Mode::string_quote) end_string(out);
  if (mode_ == Mode::text && in_word_) end_word();
  ItemShown shown = ItemShown::shown;
  if (mode_ == Mode::operand_ahead) {
    mode_ = Mode::operand;
    bracket_depth_ = 0;
    operand_quote_ = 0;
    shown = ItemShown::hidden;
  } else if (mode_ == Mode::operand) {
    shown = ItemShown::dropped;
  }
  // Keeps a "/" before the value and a "*" after it from joining into a comment marker.
  previous_ = 0;
  return shown;
}

void SecretFilter::finish(std::string* out) {
  if (mode_ == Mode::string_quote) {
    end_string(out);
  } else if (mode_ == Mode::string) {
    std::string inner;
    // A string left open gets what its nested filter held, but no closing quote is made up for it.
    inner_->finish(&inner);
    inner_to(inner, out);
  }
  mode_ = Mode::text;
  quote_ = 0;
  previous_ = 0;
  comment_depth_ = 0;
  bracket_depth_ = 0;
  operand_quote_ = 0;
  in_word_ = false;
  word_.clear();
  inner_.reset();
}

std::string hide_secrets(const std::string& text) {
  SecretFilter filter;
  std::string out;
  for (char c : text) filter.feed(c, &out);
  filter.finish(&out);
  return out;
}

}  // namespace brenvox
