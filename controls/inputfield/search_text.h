// The field's piece of a search condition: its template (`Picture`) with the
// markers "#T" (the edit's text), "#I" (the canonical text `Input`), "#N"
// (the bound column `Nome`) and "#S" (the edit's text spliced into a quoted
// literal) replaced. Typed text never changes the statement around it:
// inside a quoted literal its quotes are doubled, outside one a number goes
// in as a DAL number and anything else as a whole literal (a number field's
// other text as its accepted number), and a marker inside typed text is never
// expanded.
#pragma once

#include <string>
#include <string_view>

namespace brenvox::fendrix {

struct SearchTextSource {
  std::string_view picture;
  std::string_view edit_text;
  std::string_view input;
  std::string_view nome;
  int tipo = 0;
  int stato = 1;
  // The canonical text of the field's accepted number, which stands in for a
  // number field's text that is no plain number (a paste passes no key filter).
  std::string_view number_value;
};

std::string build_search_text(const SearchTextSource& source);

}  // namespace brenvox::fendrix
