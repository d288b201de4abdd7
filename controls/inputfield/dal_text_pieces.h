// Typed text as a piece of DAL: doubled quotes inside a quoted literal, a
// whole literal where a bare word would stand, and a number checked to be
// one. The field's search text uses them; they follow the language's rule
// that a literal's own quote is written twice inside it. (The same three
// functions, by the same names, belong to the forms' DAL literal module.)
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brenvox::fendrix {

// The text with every `quote` written twice, to stand inside a literal that
// `quote` opened.
std::string text_inside_literal(std::string_view text, char quote);
// The text as a whole literal in single quotes.
std::string quoted_text_literal(std::string_view text);
// The text as a DAL number, nothing when it is no number: blanks around it,
// an optional sign, digits, and optionally "." or "," and more digits.
std::optional<std::string> dal_number_literal(std::string_view text);

}  // namespace brenvox::fendrix
