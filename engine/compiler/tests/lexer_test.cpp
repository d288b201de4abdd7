/*
 * Runs the lexer over short texts and compares the tokens, literal values, line numbers and errors
 * it gives. Most tests go through one helper that feeds a single chunk, collects tokens as strings
 * until the lexer stops, and keeps the error and the last line. Line markers are tokens too, so
 * tests that are not about lines filter them out. The last tests call the token description, text
 * cutting and wildcard comparison directly.
 */
#include "engine/compiler/lexunit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/compiler/keywords.h"
#include "engine/compiler/literal.h"

namespace brenvox {
namespace {

// Every token of a text as "kind:text" (literals as their dump, line markers
// as "L<n>"), and the error that stopped it.
struct Lexed {
  std::vector<std::string> tokens;
  LexError error{};
  std::uint16_t last_line = 0;
};

Lexed lex(const std::string& text, std::uint32_t options = 0) {
  Lexed out;
  SubmittedText* chunk = submitted_text_new(text.data(), text.size(), nullptr);
  LexerState state{};
  lexer_set_source(chunk, state);
  LexerToken t{};
  // Any answer other than 1 ends the loop, at the end of the text as well as on an error; only the
  // error code tells the two apart.
  while (lex_next_token(options, state, t, &out.error) == 1) {
    if (t.kind == tok::kLine)
      out.tokens.push_back("L" + std::to_string(t.line));
    else if (t.kind == tok::kLiteral)
      out.tokens.push_back(literal_dump(t.value));
    else
      out.tokens.push_back(std::to_string(t.kind) + ":" + t.text);
    // A literal token carries a value record that has to be released once per token, after its
    // dump was taken.
    token_release_value(t);
  }
  // The tokens were copied into strings, so the chunk can go here without harm to the result.
  out.last_line = state.line;
  submitted_text_free(chunk);
  return out;
}

std::vector<std::string> without_lines(const Lexed& l) {
  std::vector<std::string> v;
  // The first character is enough to spot a marker: other entries begin with a kind number or with
  // a type name such as INTEGER or VARCHAR, and none of the types expected here begins with L.
  for (const auto& t : l.tokens)
    if (t[0] != 'L') v.push_back(t);
  return v;
}

using V = std::vector<std::string>;

// Some cases sit on an edge. -2147483648 is read as one literal because its positive half would
// not fit an INTEGER, while a space after the minus gives a separate minus token. An odd count of
// hex digits gets a leading zero, so x'ABC' becomes 0ABC. Trailing blanks of a string are stored
// as zero bytes, as in 6162630000.
TEST(CompilerLexer, TokensOfEachFamily) {
  struct Case {
    const char* text;
    V tokens;
  } cases[] = {
      {"a/*x/*y*/z*/b", {"3:a", "3:b"}},
      {"-2147483648", {"INTEGER -2147483648"}},
      {"- 2147483647", {"53:", "INTEGER 2147483647"}},
      {"'it''s'", {"VARCHAR x'69742773'"}},
      {"\"say \"\"hi\"\"\"", {"VARCHAR x'7361792022686922'"}},
      {"'abc  '", {"VARCHAR x'6162630000'"}},
      {"x'ABC' 0x0a1B", {"VARBIN x'0ABC'", "VARBIN x'0A1B'"}},
      {"$12.50", {"MONEY(3,2) 12.50"}},
      {"$ 7", {"MONEY(1,0) 7"}},
      {"$-3.5", {"MONEY(2,1) -3.5"}},
      {"$x", {"3:$x"}},
      {"1.5E3 12abc 0.25", {"FLOAT 1500", "INTEGER 12", "3:abc", "DECIMAL(2,2) 0.25"}},
      {"A#1 _b", {"3:A#1", "3:_b"}},
      {"\x8A" "b\xCB" "c \x87\xD8", {"3:\x8A" "b\xCB" "c", "3:\x87\xD8"}},
      {"->=*/=\\*=*<>!=++--", {"71:", "69:", "70:", "70:", "65:", "65:", "72:", "73:"}},
      {"{ } ; , ( ) : | & ^ . % ~ [ ]",
       {"45:{", "46:}", "48:;", "49:,", "41:(", "42:)", "47::", "58:|", "57:&", "59:^", "51:.",
        "56:%", "60:~", "43:[", "44:]"}},
      {"print Select global", {"121:print", "133:Select", "4:global"}},
  };
  for (const auto& c : cases) {
    Lexed l = lex(c.text);
    EXPECT_EQ(l.error.code, 0) << c.text << " " << l.error.arg;
    EXPECT_EQ(without_lines(l), c.tokens) << c.text;
  }
}

TEST(CompilerLexer, ErrorsCarryTheirArgument) {
  // A name may have 31 characters; the one with 32 fails. Its argument keeps 26 characters, and
  // with two quotes and three dots that makes 31, which leaves one byte for the terminator in a
  // buffer of 32.
  struct Case {
    const char* text;
    int code;
    const char* arg;
  } cases[] = {
      {"a*/", err::kIllegalToken, "'*/'"},
      {"#a", err::kIllegalToken, "'#'"},
      {"a @ b", err::kIllegalToken, "'@'"},
      {"$-", err::kIllegalToken, "$"},
      {"$", err::kIllegalToken, "$"},
      {"$1E5", err::kIllegalToken, "1E5"},
      {"2147483648", err::kIntegerTooLarge, "'2147483648'"},
      {"1E999", err::kFloatOutOfRange, "'1E999'"},
      {"'abc", err::kUnterminatedString, "'abc'"},
      {"\"ab\ncd\"", err::kUnterminatedString, "\"ab\""},
      {"0x ", err::kBinaryBadEnd, ""},
      {"x'AB", err::kBinaryBadEnd, "'AB'"},
      {"abcdefghij0123456789abcdefghijk", 0, ""},
      {"abcdefghij0123456789abcdefghijkl", err::kIdentifierTooLong, "'abcdefghij0123456789abcdef...'"},
  };
  for (const auto& c : cases) {
    Lexed l = lex(c.text);
    EXPECT_EQ(l.error.code, c.code) << c.text;
    EXPECT_STREQ(l.error.arg, c.arg) << c.text;
  }
}

TEST(CompilerLexer, LongLiteralsAreBounded) {
  // Two digits make one byte, so 131070 digits are 65535 bytes, the longest binary literal
  // accepted. One digit more would start byte 65536.
  std::string hex = "0x" + std::string(131070, 'F');
  EXPECT_EQ(lex(hex).error.code, 0);
  EXPECT_EQ(lex(hex + "F").error.code, err::kBinaryTooLong);
  std::string text = "'" + std::string(65535, 'a') + "'";
  EXPECT_EQ(lex(text).error.code, 0);
  EXPECT_EQ(lex("'" + std::string(65536, 'a') + "'").error.code, err::kUnterminatedString);
  // A scale the type word cannot hold is refused instead of corrupting it.
  EXPECT_EQ(lex("0." + std::string(127, '1')).error.code, 0);
  // The scale is the count of digits after the point: 127 is accepted and 128 is one too many.
  EXPECT_EQ(lex("0." + std::string(128, '1')).error.code, err::kTypeScaleTooLarge);
}

TEST(CompilerLexer, LineCounting) {
  Lexed l = lex("a\r\nb\n\nc");
  // A carriage return and a line feed count as one line each, so \r\n after a gives L2 and L3, and
  // the two line feeds after b give L4 and L5.
  EXPECT_EQ(l.tokens, (V{"L1", "3:a", "L2", "L3", "3:b", "L4", "L5", "3:c"}));
  // Comments count their lines too.
  l = lex("/* one\ntwo\n*/ x");
  EXPECT_EQ(l.tokens, (V{"L1", "L2", "L3", "3:x"}));
  // With the session option a string may span lines, which it counts.
  l = lex("'a\nb' c", kOptionStringLineBreaks);
  EXPECT_EQ(l.error.code, 0);
  // No L2 marker comes out for the break inside the string, so c follows directly; the new line
  // shows only in the lexer's own count.
  EXPECT_EQ(l.tokens, (V{"L1", "VARCHAR x'610A62'", "3:c"}));
  EXPECT_EQ(l.last_line, 2);
}

TEST(CompilerLexer, DescribeToken) {
  auto describe = [](const std::string& text) {
    SubmittedText* chunk = submitted_text_new(text.data(), text.size(), nullptr);
    LexerState state{};
    lexer_set_source(chunk, state);
    LexerToken t{};
    LexError e{};
    // The first token of a text is a line marker, which is skipped here. At the end of the text
    // the lexer has to leave a kind other than a line marker, or this loop would not stop; the
    // empty text below depends on that.
    do lex_next_token(0, state, t, &e);
    while (t.kind == tok::kLine);
    char out[32];
    describe_token(t, out);
    token_release_value(t);
    submitted_text_free(chunk);
    return std::string(out);
  };
  // Strings are described in double quotes and the other tokens in single ones, while a binary
  // literal gives an empty description.
  EXPECT_EQ(describe("'abc'"), "\"abc\"");
  EXPECT_EQ(describe("42"), "'42'");
  EXPECT_EQ(describe("$-1.25"), "'$-1.25'");
  EXPECT_EQ(describe("0.5"), "'0.5'");
  EXPECT_EQ(describe("Print"), "'Print'");
  EXPECT_EQ(describe(">="), "'>='");
  EXPECT_EQ(describe(""), "end of program");
  EXPECT_EQ(describe("x'00'"), "");
}

TEST(CompilerLexer, TextTruncate) {
  char out[32];
  token_text_truncate("abc", 3, '"', out);
  EXPECT_STREQ(out, "\"abc\"");
  std::string long_text(40, 'x');
  // A quote of 0 means no quotes. The 28 characters and three dots then fill 31 of the 32 bytes.
  token_text_truncate(long_text.data(), long_text.size(), 0, out);
  EXPECT_EQ(std::string(out), std::string(28, 'x') + "...");
}

TEST(CompilerLexer, WildcardCompare16) {
  // Widens plain characters to 16 bits, with the pattern first and the text second. The result is
  // 0 for a match and otherwise a sign as in a comparison. With exact set, * is an ordinary
  // character: it sorts before b, so "a*c" against "abc" gives -1.
  auto w = [](const char* p, const char* t, bool exact = false) {
    std::u16string ps(p, p + std::strlen(p)), ts(t, t + std::strlen(t));
    return wildcard_compare16(ps.size(), reinterpret_cast<const std::uint16_t*>(ps.data()),
                              ts.size(), reinterpret_cast<const std::uint16_t*>(ts.data()), exact);
  };
  EXPECT_EQ(w("a*c", "abbc"), 0);
  EXPECT_EQ(w("a?c", "abc"), 0);
  EXPECT_EQ(w("ab", "abc"), -1);
  EXPECT_EQ(w("abc", "ab"), 1);
  EXPECT_EQ(w("a*", "a"), 0);
  EXPECT_EQ(w("a*x", "abc"), -1);
  EXPECT_EQ(w("*c", "abc"), 0);
  EXPECT_EQ(w("a*c", "abc", true), -1);
  EXPECT_EQ(w("abd", "abc", true), 1);
}

}  // namespace
}  // namespace brenvox
