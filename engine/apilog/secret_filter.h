// Keeps passwords out of the API call log. The log replays as a DAL script,
// so it is scanned as the lexer would read it (strings, nested comments,
// words): the literal that follows the keyword PASSWORD (a quoted string,
// an x'..' or numeric literal, or a value sent with CLSendItem) is written
// as '********'. Everything else passes through unchanged. The state carries
// over from one write to the next, because a statement may arrive in pieces.
#pragma once

#include <cstdint>
#include <string>

namespace brenvox {

inline constexpr char kHiddenSecret[] = "'********'";

class SecretFilter {
 public:
  // Feeds one character of submitted text; appends what may be logged.
  void feed(char c, std::string* out);
  // Ends a piece of submitted text: a character held back is let go.
  void end_text(std::string* out);
  // A typed value takes its place in the text here: true when it is the
  // password literal and must be hidden.
  bool hide_item();
  // A new program starts: nothing carries over.
  void reset() { *this = SecretFilter(); }

 private:
  enum class Mode : std::uint8_t {
    text,          // outside strings and comments
    string,        // inside a string that is logged
    hidden,        // inside a string that is hidden
    hidden_quote,  // a hidden string's quote: its end, or the first of a doubled one
    hidden_number, // inside a numeric literal that is hidden
    held_x,        // an "x" held back: it may start x'..'
  };

  void text_char(char c, std::string* out);
  void end_word();

  Mode mode_ = Mode::text;
  char quote_ = 0;
  char held_ = 0;
  char previous_ = 0;          // the last character of the text mode, for "/*" and "*/"
  std::uint16_t comment_depth_ = 0;
  bool password_seen_ = false; // the next literal is a password
  bool in_word_ = false;
  std::string word_;           // the word so far, upper case, cut at 9 characters
};

}  // namespace brenvox
