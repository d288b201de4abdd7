#include "engine/apilog/secret_filter.h"

namespace brenvox {

namespace {

bool is_word_char(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
         u == '#' || u == '$' || u >= 0x80;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool is_quote(char c) { return c == '\'' || c == '"'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

void SecretFilter::end_word() {
  in_word_ = false;
  if (word_ == "PASSWORD") password_seen_ = true;
  word_.clear();
}

void SecretFilter::feed(char c, std::string* out) {
  switch (mode_) {
    case Mode::string:
      *out += c;
      if (c == quote_) mode_ = Mode::text;  // a doubled quote simply opens the string again
      return;
    case Mode::hidden:
      if (c == quote_) mode_ = Mode::hidden_quote;
      return;
    case Mode::hidden_quote:
      if (c == quote_) {
        mode_ = Mode::hidden;
        return;
      }
      mode_ = Mode::text;
      break;
    case Mode::hidden_number:
      if (is_word_char(c) || c == '.') return;
      mode_ = Mode::text;
      break;
    case Mode::held_x:
      if (is_quote(c)) {
        *out += kHiddenSecret;
        quote_ = c;
        mode_ = Mode::hidden;
        password_seen_ = false;
        return;
      }
      end_text(out);
      break;
    case Mode::text:
      break;
  }
  text_char(c, out);
}

void SecretFilter::text_char(char c, std::string* out) {
  if (comment_depth_ > 0) {
    *out += c;
    if (previous_ == '/' && c == '*') {
      ++comment_depth_;
      c = 0;
    } else if (previous_ == '*' && c == '/') {
      --comment_depth_;
      c = 0;
    }
    previous_ = c;
    return;
  }
  if (in_word_) {
    if (is_word_char(c)) {
      if (word_.size() < 9) word_ += upper(c);
      *out += c;
      previous_ = c;
      return;
    }
    end_word();
  }
  if (previous_ == '/') {
    if (c == '*') {
      comment_depth_ = 1;
      *out += c;
      previous_ = 0;
      return;
    }
    password_seen_ = false;  // the "/" was an operator
  }
  previous_ = c;
  if (is_blank(c) || c == '/') {
    *out += c;
    return;
  }
  if (is_quote(c)) {
    quote_ = c;
    if (password_seen_) {
      *out += kHiddenSecret;
      mode_ = Mode::hidden;
    } else {
      *out += c;
      mode_ = Mode::string;
    }
    password_seen_ = false;
    return;
  }
  if (password_seen_ && is_digit(c)) {
    *out += kHiddenSecret;
    mode_ = Mode::hidden_number;
    password_seen_ = false;
    return;
  }
  if (password_seen_ && (c == 'x' || c == 'X')) {
    held_ = c;
    mode_ = Mode::held_x;
    return;
  }
  password_seen_ = false;
  *out += c;
  if (is_word_char(c)) {
    in_word_ = true;
    word_ = upper(c);
  }
}

void SecretFilter::end_text(std::string* out) {
  if (mode_ != Mode::held_x) return;
  // Not x'..': the "x" begins an ordinary word.
  mode_ = Mode::text;
  password_seen_ = false;
  *out += held_;
  in_word_ = true;
  word_.assign(1, 'X');
  previous_ = held_;
}

bool SecretFilter::hide_item() {
  if (mode_ == Mode::hidden_quote || mode_ == Mode::hidden_number) mode_ = Mode::text;
  if (in_word_) end_word();
  if (previous_ == '/') password_seen_ = false;
  bool hide = password_seen_ && mode_ == Mode::text && comment_depth_ == 0;
  password_seen_ = false;
  previous_ = 0;
  return hide;
}

}  // namespace brenvox
