// Whole-file reading and writing over a POSIX descriptor: the loops that go
// on after short or interrupted reads and writes.
#pragma once

#include <string>
#include <string_view>

namespace brenvox::os {

// Writes every byte: false on an error.
bool write_all(int fd, std::string_view bytes);

// Appends everything up to the end of the file to text: false on a read
// error (text keeps what was read before it).
bool read_all(int fd, std::string& text);

}  // namespace brenvox::os
