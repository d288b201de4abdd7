// Typed text as a piece of DAL: doubled quotes inside a quoted literal, and a
// whole literal where a bare word would stand. The field's search text uses
// them; they follow the language's rule that a literal's own quote is
// written twice inside it.
#pragma once

#include <string>
#include <string_view>

namespace brenvox::fendrix {

// The text with every `quote` written twice, for use inside a literal that
// `quote` opened.
std::string with_doubled_quotes(std::string_view text, char quote);
// The text as a whole double-quoted DAL text literal.
std::string text_literal(std::string_view text);

}  // namespace brenvox::fendrix
