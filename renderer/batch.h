#pragma once
// Many print scripts made into their PDFs by one renderer process.
#include <cstdio>
#include <string>

#include "platform/pdf/document.h"

namespace brenvox::stampa {

// Renders each script that the list file names, one a line, into its own
// PDF beside it, as the single command line does (a line's trailing white
// space is not part of the name; empty lines are skipped); nothing is
// opened. Each script's outcome goes to `report` as one line, in the
// list's order: "ok PDF" or "failed SCRIPT: reason"; a failed script does
// not stop the others. What the scripts read (pictures, the font map) is
// read once for the batch, and the PDFs are written (temporary file, flush
// to disk, rename) by writers that work beside the drawing. The drawing's
// messages go to `messages`, each led by its script's name. Answers whether
// the list was read and every PDF written.
bool run_batch(const std::string& list_file, std::FILE* report, const pdf::MessageSink& messages);

}  // namespace brenvox::stampa
