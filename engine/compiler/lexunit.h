// The DAL lexer: turns submitted text into tokens, one per call, counting
// lines, skipping nested comments and making literals into values at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/compiler/submitted_text.h"

namespace brenvox {

struct ValueRecord;

struct LexerToken {
  std::uint8_t kind;
  std::uint8_t sub;
  std::uint16_t line;
  ValueRecord* value;  // literal tokens only; owned by the token
  char text[32];       // names, keywords and one-character marks as written
};

struct LexerState {
  SubmittedText* chunk;
  std::uint32_t comment_depth;
  std::uint16_t comment_line;  // where the outermost open comment began
  std::uint16_t line;          // 0 before the first call
  const char* pos;
};

// A lexical error: its code, line and argument text.
struct LexError {
  int code;
  std::uint16_t line;
  char arg[32];
};

// Session option bit that lets string literals span lines.
constexpr std::uint32_t kOptionStringLineBreaks = 0x400;

// 1 with a token; 0 when the chunk's text is exhausted (err->code 0) or on
// an error (err filled).
int lex_next_token(std::uint32_t session_options, LexerState& state, LexerToken& token,
                   LexError* err);

void lexer_set_source(SubmittedText* chunk, LexerState& state);
void lexer_reset(LexerState& state);
void token_record_clear(LexerToken& token);
void token_release_value(LexerToken& token);

// Printable form of a token for messages; out holds 32 bytes.
void describe_token(const LexerToken& token, char* out);

// The lexer's character classes: a letter (accented ones included), a digit.
bool char_is_letter(char c);
bool char_is_digit(char c);

// quote + text cut to fit + quote; out holds 32 bytes.
void token_text_truncate(const char* text, std::size_t length, char quote, char* out);

// 0 when the pattern matches the text ("*" and "?" wildcards unless exact),
// else -1 or 1.
int wildcard_compare16(std::size_t pattern_length, const std::uint16_t* pattern,
                       std::size_t text_length, const std::uint16_t* text, bool exact);

}  // namespace brenvox
