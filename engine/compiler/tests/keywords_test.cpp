/*
 * Checks the keyword table in both directions, from a spelling to its kind and sub numbers and
 * from those numbers back to a printable text, and then the functions that classify tokens by
 * these numbers. Several spellings may share one kind, and kind 4 gathers many words that only the
 * sub number tells apart. The operator mappings answer 1 and write a word on a match, or answer 0.
 */
#include "engine/compiler/keywords.h"

#include <gtest/gtest.h>

#include <string>

namespace brenvox {
namespace {

struct Found {
  bool found;
  int kind;
  int sub;
};

Found lookup(const char* text) {
  // Both numbers start at 0 so that the result is defined even when the lookup fails and writes
  // nothing.
  std::uint8_t kind = 0, sub = 0;
  bool found = keyword_lookup(text, &kind, &sub);
  return {found, kind, sub};
}

TEST(CompilerKeywords, LookupInAnyCaseAndSharedKinds) {
  struct Case {
    const char* text;
    int kind;
    // Synonyms give the same pair, such as TRANS and transaction with 4 and 125, while global and
    // zones share kind 4 and differ in sub, 138 against 135.
    int sub;
  } cases[] = {{"select", 133, 0}, {"Select", 133, 0}, {"SELECT", 133, 0}, {"<>", 65, 0},
               {"!=", 65, 0},      {"SHARED", 213, 0}, {"scrolling", 213, 0},
               {"TRANS", 4, 125},  {"transaction", 4, 125}, {"=\\", 69, 0}, {"/=\\", 70, 0},
               {"varbinary", 93, 0}, {"global", 4, 138}, {"zones", 4, 135}, {"RECOVER", 4, 135}};
  for (const auto& c : cases) {
    Found f = lookup(c.text);
    EXPECT_TRUE(f.found) << c.text;
    EXPECT_EQ(f.kind, c.kind) << c.text;
    EXPECT_EQ(f.sub, c.sub) << c.text;
  }
  EXPECT_FALSE(lookup("customer").found);
  EXPECT_FALSE(lookup("").found);
}

TEST(CompilerKeywords, KeywordTextQuotesMarksAndIsEmptyWhenUnknown) {
  char out[16];
  keyword_text(48, 0, out);
  EXPECT_STREQ(out, "';'");
  keyword_text(133, 0, out);
  EXPECT_STREQ(out, "SELECT");
  keyword_text(4, 10, out);
  EXPECT_STREQ(out, "VARDUNECTL");
  keyword_text(65, 0, out);
  EXPECT_STREQ(out, "'!='");  // the first row of a shared kind
  // The buffer still holds the text of the call before, so an empty result shows that an unknown
  // kind clears it rather than leaving it untouched.
  keyword_text(214, 0, out);
  EXPECT_STREQ(out, "");
  keyword_text(4, 200, out);
  EXPECT_STREQ(out, "");
}

TEST(CompilerKeywords, OperatorMappingsLeaveOutputAloneOnMismatch) {
  // The start value matches none of the words expected below, so a write on a mismatch would show.
  std::uint32_t word = 0xDEADBEEF;
  EXPECT_EQ(token_compare_operator(tok::kPlus, &word), 0);
  EXPECT_EQ(word, 0xDEADBEEFu);
  EXPECT_EQ(token_compare_operator(tok::kGreaterEq, &word), 1);
  EXPECT_EQ(word, 0x10920000u);
  EXPECT_EQ(token_arith_operator(tok::kCaret, &word), 1);
  EXPECT_EQ(word, 0x18220000u);
  EXPECT_EQ(token_mul_operator(tok::kPercent, &word), 1);
  EXPECT_EQ(word, 0x280A0000u);
  EXPECT_EQ(token_unary_operator(tok::kTilde, &word), 1);
  EXPECT_EQ(word, 0x20210000u);
  EXPECT_EQ(token_mul_operator(tok::kPlus, &word), 0);
}

TEST(CompilerKeywords, TokenClasses) {
  EXPECT_FALSE(token_starts_expression(tok::kSemicolon));
  EXPECT_FALSE(token_starts_expression(tok::kComma));
  // These are raw kind numbers, cast because the function takes a byte; the number is printed on
  // failure since the loop hides which one it was.
  for (int k : {8, 39, 41, 45, 47, 71, 152, 52, 53, 60, 80, 109, 3, 4, 5, 7, 180, 230})
    EXPECT_TRUE(token_starts_expression(static_cast<std::uint8_t>(k))) << k;
  for (int k : {42, 121, 133, 155})
    EXPECT_FALSE(token_starts_expression(static_cast<std::uint8_t>(k))) << k;
  EXPECT_TRUE(token_is_location_clause(tok::kIn, 0));
  // For kind 4 the sub number decides: 87 opens a location clause, and 97 below cannot start an
  // operand.
  EXPECT_TRUE(token_is_location_clause(4, 87));
  EXPECT_FALSE(token_starts_operand_not_clause(tok::kAlias, 0));
  EXPECT_FALSE(token_starts_operand_not_clause(4, 97));
  EXPECT_TRUE(token_starts_operand_not_clause(tok::kName, 0));
}

}  // namespace
}  // namespace brenvox
