// Files that ship embedded in a program (help pages, print templates) and
// are written into a folder of the site on first need; a file already there
// is kept, as the site may have adapted it.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace brenvox::os {

struct ShippedFile {
  const char* file_name;
  const unsigned char* bytes;
  std::size_t size;  // the closing NUL that embedding adds included
};

// Makes the folder when needed and writes each file missing there. False
// with the reason when the folder or a file cannot be written.
bool install_shipped_files(const std::string& folder, std::span<const ShippedFile> files, std::string* error);

}  // namespace brenvox::os
