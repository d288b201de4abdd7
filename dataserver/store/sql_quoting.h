// Texts and names written into SQL text, the same on every backend: a
// text as a string literal and a name as a quoted identifier, each with
// its quotes doubled. Every piece of the dataserver that writes a name
// into SQL quotes it here.
#pragma once

#include <string>
#include <string_view>

namespace dataserver {

std::string sql_string(std::string_view text);
std::string sql_identifier(std::string_view name);

}  // namespace dataserver
