// The launcher's reasons are shown to the person in the download center, in
// Italian like the rest of the window; the C library's texts are English.
#pragma once

#include <string>

namespace brenvox::gavrotti {

// An errno value in words, in Windows-1252.
std::string system_error_text(int error);

}  // namespace brenvox::gavrotti
