// The command-line mode: another program passes "SURNAME,NAME,DATE,SEX,PLACE"
// (and an optional display flag) and takes the fiscal code from the
// clipboard once this program has ended.
#pragma once

#include <string_view>

#include "fiscalcode/table_files.h"
#include "platform/clipboard/clipboard.h"
#include "platform/msgbox/message_box.h"

namespace brenvox::nerbal {

// Computes the code of the command line and puts it on the clipboard; on
// wrong data shows one message and leaves the clipboard alone. False only
// when a computed code could not be put on the clipboard, which a message
// showing the code tells.
bool CommandLineCode(std::string_view command_line, TableFiles& files, Clipboard& clipboard,
                     MessageBoxes& boxes);

}  // namespace brenvox::nerbal
