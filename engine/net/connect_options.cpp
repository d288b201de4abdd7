// Connect option texts.
#include "engine/net/connect_options.h"

#include "engine/base/names.h"

namespace brenvox::net {
namespace {
// Splits option texts and addresses with the shared parsers of names.h, copying through bounded
// buffers into strings the caller owns.
constexpr std::size_t kFieldMax = 160;
}

std::string connect_option(const char* options, char letter, std::size_t max) {
  // The extra byte holds the terminator: max 32 gives a buffer of 33.
  std::vector<char> value(max + 1, '\0');
  if (!options || !get_backslash_option(options, letter, 0, value.size(), value.data())) return {};
  return value.data();
}

void append_connect_options(std::string* buffer, const char* text) {
  if (!text || !*text) return;
  // "abc" becomes "\oabc", while "\p tcp" is appended unchanged; a text starting with two
  // backslashes also gets the \o.
  if (!(text[0] == '\\' && text[1] && text[1] != '\\')) *buffer += "\\o";
  *buffer += text;
  while (!buffer->empty() && buffer->back() == ' ') buffer->pop_back();
}

std::vector<std::string> address_fields(const std::string& address) {
  std::vector<std::string> fields;
  char field[kFieldMax + 1];
  set_arg_cursor(address.c_str());
  if (next_arg_word(field, sizeof field, 0, 1)) {
    fields.emplace_back(field);
    if (next_arg_word(field, sizeof field, 0, 0)) fields.emplace_back(field);
  }
  return fields;
}

}  // namespace brenvox::net
