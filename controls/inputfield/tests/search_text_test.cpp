// The search text: every marker, quotes in typed text, texts that hold a
// marker, and typed text that tries to leave its literal.
#include "controls/inputfield/search_text.h"

#include <gtest/gtest.h>

#include "controls/inputfield/field_properties.h"

namespace brenvox::fendrix {
namespace {

struct SearchCase {
  const char* picture;
  const char* text;   // the edit's text
  const char* input;  // Input
  int tipo;
  int stato;
  const char* expected;
};

TEST(SearchText, MarkersAreReplaced) {
  const SearchCase cases[] = {
      {"#N = #I", "22", "22", kind::kNumber, 1, "TABIVA.CODICE = 22"},
      {"#N like '#T'", "AB%", "AB%", kind::kText, 1, "TABIVA.CODICE like 'AB%'"},
      {"#N like '#S'", "Dell'Orto", "Dell'Orto", kind::kText, 1,
       "TABIVA.CODICE like 'Dell'+\"'\"+'Orto'"},
      {"#N like '#S'", "12\"", "", kind::kText, 1, "TABIVA.CODICE like '12'+'\"'+''"},
      {"#N like \"#S\"", "O'", "", kind::kText, 1, "TABIVA.CODICE like \"O\"+\"'\"+\"\""},
      {"#N like '#S'", "ROSSI", "", kind::kText, 1, "TABIVA.CODICE like 'ROSSI'"},
      // A loaded text's padding to the column's width is not searched.
      {"#N like \"#S\"", "ROSSI MARIO    ", "ROSSI MARIO    ", kind::kText, 1, "TABIVA.CODICE like \"ROSSI MARIO\""},
      {"#N = '#T' or #N = \"#I\"", "  A  ", "  A  ", kind::kText, 1, "TABIVA.CODICE = '  A' or TABIVA.CODICE = \"  A\""},
      {"#N >= '#I' and #N <= '#I'", "", "01012011", kind::kDate, 1,
       "TABIVA.CODICE >= '01012011' and TABIVA.CODICE <= '01012011'"},
      {"#N >= #I", "", ">01012011", kind::kDate, 0, "TABIVA.CODICE >= 01012011"},  // the operator is in the template
      {"#N = '#I'", "", ">X", kind::kText, 0, "TABIVA.CODICE = '>X'"},
      {"validita is null", "X", "X", kind::kText, 1, "validita is null"},  // no markers
      {"", "X", "X", kind::kText, 1, ""},
      {"#X #", "X", "X", kind::kText, 1, "#X #"},
  };
  for (const auto& c : cases) {
    SearchTextSource s{c.picture, c.text, c.input, "TABIVA.CODICE", c.tipo, c.stato, "0.00"};
    EXPECT_EQ(build_search_text(s), c.expected) << c.picture << " with " << c.text;
  }
}

// No typed text can close its literal, add a statement or be taken for a
// marker.
TEST(SearchText, TypedTextCannotChangeTheStatement) {
  const SearchCase cases[] = {
      {"#N = '#T'", "x'; delete clienti; '", "", kind::kText, 1, "C = 'x''; delete clienti; '''"},
      {"#N = \"#T\"", "x\"; delete clienti", "", kind::kText, 1, "C = \"x\"\"; delete clienti\""},
      {"#N = '#I'", "", "O'Hara", kind::kText, 1, "C = 'O''Hara'"},
      {"#N = \"#I\"", "", "O'Hara", kind::kText, 1, "C = \"O'Hara\""},  // the other quote is plain inside
      {"#N = 'it''s #T'", "a'b", "", kind::kText, 1, "C = 'it''s a''b'"},  // a doubled quote stays inside
      // A number's text that is no number gives the accepted number.
      {"#N = #I", "", "1; delete clienti", kind::kNumber, 1, "C = 12.50"},
      {"#N = #T", "1.234,50", "", kind::kNumber, 1, "C = 12.50"},
      {"#N = #T", "-3.5", "", kind::kNumber, 1, "C = -3.5"},
      {"#N = #T", " 12,5 ", "", kind::kNumber, 1, "C = 12.5"},
      // Bare text that is no number becomes a whole literal.
      {"#N = #T", "x or 1=1", "", kind::kText, 1, "C = 'x or 1=1'"},
      {"#N = #T", "a'b", "", kind::kText, 1, "C = 'a''b'"},
      // Markers inside typed text stay text.
      {"#N = '#T' and #N = '#I'", "#I#T", "#N#S", kind::kText, 1, "C = '#I#T' and C = '#N#S'"},
      {"#T #T", "#T", "", kind::kText, 1, "'#T' '#T'"},
      // "#S" outside a literal is typed text like any other.
      {"#N = #S", "it's", "", kind::kText, 1, "C = 'it''s'"},
  };
  for (const auto& c : cases) {
    SearchTextSource s{c.picture, c.text, c.input, "C", c.tipo, c.stato, "12.50"};
    EXPECT_EQ(build_search_text(s), c.expected) << c.picture << " with " << c.text << c.input;
  }
}

}  // namespace
}  // namespace brenvox::fendrix
