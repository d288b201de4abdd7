// A password given to an administration program: one line of standard
// input, read without echo when standard input is a terminal.
#pragma once

#include <string>

namespace dataserver {

// False when standard input holds no line; the caller says so.
bool read_password_line(std::string* password);

}  // namespace dataserver
