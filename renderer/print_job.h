#pragma once
// The renderer's whole job: a print script in, its PDF beside it, shown.
#include <string_view>

#include "platform/shell/open_document.h"

namespace brenvox::stampa {

inline constexpr const char* kCreator = "Programma di stampa: fattura";

// Renders the script that the command line names into the file of that name
// (trailing white space removed) with ".pdf" appended, replacing any older
// one. The PDF is handed to the opener only when it was saved, so that an
// older file is never shown as the new one. Answers whether it was saved.
bool run_print_job(std::string_view command_line, shell::DocumentOpener& opener);

}  // namespace brenvox::stampa
