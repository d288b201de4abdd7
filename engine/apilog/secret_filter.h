// Keeps passwords out of the API call log. The log replays as a DAL script,
// so it is scanned as the lexer would read it (strings, nested comments,
// words). Whatever follows the keyword PASSWORD up to the end of its operand
// (a ";" or "," outside brackets, strings and comments, or a ")" that closes
// an outer bracket) is written as '********', whatever form the operand has.
// The text inside every string literal is scanned the same way, because a
// string may become a program through EXECUTE. The state carries over from
// one write to the next, because a statement may arrive in pieces; a new
// program starts afresh.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace brenvox {

inline constexpr char kHiddenSecret[] = "'********'";

class SecretFilter {
 public:
  // How a typed value that takes its place in the text here is logged.
  enum class ItemShown : std::uint8_t {
    shown,   // as its literal
    hidden,  // as kHiddenSecret: it is the password operand
    dropped, // not at all: the password operand is already hidden
  };

  SecretFilter();
  ~SecretFilter();
  SecretFilter(const SecretFilter&) = delete;
  SecretFilter& operator=(const SecretFilter&) = delete;

  // Feeds one character of submitted text; appends what may be logged.
  void feed(char c, std::string* out);
  // A typed value stands here; out receives what the text held back until now.
  ItemShown item(std::string* out);
  // The program ends: what was held back goes out and nothing carries over.
  void finish(std::string* out);

 private:
  enum class Mode : std::uint8_t {
    text,           // outside strings, comments and passwords
    string,         // inside a string literal
    string_quote,   // a string's quote: its end, or the first of a doubled one
    operand_ahead,  // after PASSWORD: blanks until its operand begins
    operand,        // inside the hidden operand
  };

  void text_char(char c, std::string* out);
  void comment_char(char c);
  void operand_char(char c, std::string* out);
  void end_word();
  void end_string(std::string* out);
  void inner_to(const std::string& inner, std::string* out) const;

  Mode mode_ = Mode::text;
  char quote_ = 0;
  char previous_ = 0;              // the last character outside strings, for "/*" and "*/"
  std::uint16_t comment_depth_ = 0;
  std::uint16_t bracket_depth_ = 0;  // inside the hidden operand
  char operand_quote_ = 0;         // a string inside the hidden operand
  bool in_word_ = false;
  std::string word_;               // the word so far, upper case, cut at 9 characters
  // The text of the string literal being read, scanned as a program of its own.
  std::unique_ptr<SecretFilter> inner_;
};

// The text with every password operand in it hidden, as a whole program.
std::string hide_secrets(const std::string& text);

}  // namespace brenvox
