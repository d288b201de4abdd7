#include "controls/inputfield/search_text.h"

#include "controls/common/dal_literals.h"
#include "controls/inputfield/field_properties.h"

namespace brenvox::fendrix {

namespace {

using controls::dal_number_literal;
using controls::quoted_text_literal;
using controls::text_inside_literal;

bool is_quote(char c) { return c == '\'' || c == '"'; }

// "#S": each quote of the text closes the literal, joins a literal of the
// other quotes holding it, and reopens the literal.
std::string spliced(std::string_view text, char quote) {
  std::string out;
  for (char c : text) {
    if (c == '"') {
      out += std::string(1, quote) + "+'\"'+" + quote;
    } else if (c == '\'') {
      out += std::string(1, quote) + "+\"'\"+" + quote;
    } else {
      out += c;
    }
  }
  return out;
}

std::string without_operators(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '<' && c != '>') out += c;
  }
  return out;
}

// Typed text where the template has it: inside a literal opened by `quote`,
// or bare (quote 0), where only a number may stand.
std::string typed_piece(const SearchTextSource& s, std::string_view text, char quote) {
  if (quote) return text_inside_literal(text, quote);
  if (auto number = dal_number_literal(text)) return *number;
  if (s.tipo == kind::kNumber) return std::string(s.number_value);
  return quoted_text_literal(text);
}

std::string marker_piece(const SearchTextSource& s, char marker, char quote) {
  switch (marker) {
    case 'T': return typed_piece(s, s.edit_text, quote);
    case 'I': {
      // In search mode the comparison stands in the template already.
      const bool compared = (s.tipo == kind::kDate || s.tipo == kind::kNumber) && s.stato == mode::kSearch;
      return typed_piece(s, compared ? without_operators(s.input) : std::string(s.input), quote);
    }
    case 'N': return std::string(s.nome);
    default: return quote ? spliced(s.edit_text, quote) : typed_piece(s, s.edit_text, quote);
  }
}

bool is_marker(char c) { return c == 'T' || c == 'I' || c == 'N' || c == 'S'; }

std::string_view without_trailing_blanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

}  // namespace

std::string build_search_text(const SearchTextSource& source) {
  // A loaded text fills its field to the column's width; those blanks are no
  // part of what is searched, and a like pattern would have to match them.
  SearchTextSource s = source;
  s.edit_text = without_trailing_blanks(source.edit_text);
  s.input = without_trailing_blanks(source.input);
  const std::string_view t = s.picture;
  std::string out;
  char quote = 0;  // the quote of the literal the scan is in, 0 outside one
  for (std::size_t i = 0; i < t.size();) {
    const char c = t[i];
    if (c == '#' && i + 1 < t.size() && is_marker(t[i + 1])) {
      out += marker_piece(s, t[i + 1], quote);
      i += 2;
      continue;
    }
    if (!quote && is_quote(c)) {
      quote = c;
    } else if (quote && c == quote) {
      if (i + 1 < t.size() && t[i + 1] == quote) {  // a doubled quote stays inside
        out += c;
        ++i;
      } else {
        quote = 0;
      }
    }
    out += c;
    ++i;
  }
  return out;
}

}  // namespace brenvox::fendrix
