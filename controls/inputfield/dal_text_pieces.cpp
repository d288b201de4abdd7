#include "controls/inputfield/dal_text_pieces.h"

namespace brenvox::fendrix {

std::string with_doubled_quotes(std::string_view text, char quote) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == quote) out += c;
  }
  return out;
}

std::string text_literal(std::string_view text) { return '"' + with_doubled_quotes(text, '"') + '"'; }

}  // namespace brenvox::fendrix
