// Connect options: texts of "\letter value" options, with the \o rule for
// a text that is no option list, and the fields of an address.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace brenvox::net {

// The first non-empty value of the option, cut to max characters; empty
// when there is none.
std::string connect_option(const char* options, char letter, std::size_t max);
// Appends an options text: one that does not begin with a backslash and a
// non-backslash character is taken as the value of \o. Trailing blanks of
// the whole are cut.
void append_connect_options(std::string* buffer, const char* text);
// The host field of an address and, when there is one, its service field:
// ":"-separated, quotes and escapes removed. A first field that begins with
// a backslash option counts as absent (no fields).
std::vector<std::string> address_fields(const std::string& address);

}  // namespace brenvox::net
