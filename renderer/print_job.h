#pragma once
// The renderer's whole job: a print script in, its PDF beside it, shown.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pdf/document.h"
#include "platform/pdf/resource_cache.h"
#include "platform/shell/open_document.h"

namespace brenvox::stampa {

inline constexpr const char* kCreator = "Programma di stampa: fattura";

// A script drawn into a PDF that is not written yet.
struct RenderedScript {
  std::optional<std::string> output;  // the PDF's path; nothing when the name is too long
  std::optional<std::string> bytes;   // nothing when the document could not be completed
};

// Draws the script that the command line names into a PDF for the file of
// that name (trailing white space removed) with ".pdf" appended. Documents
// drawn one after another may share the files they read through `resources`.
RenderedScript render_script(std::string_view command_line, const pdf::MessageSink& messages,
                             std::shared_ptr<pdf::ResourceCache> resources = nullptr);

// Renders the script and writes its PDF, replacing any older one. The PDF
// is handed to the opener only when it was saved, so that an older file is
// never shown as the new one. Answers whether it was saved.
bool run_print_job(std::string_view command_line, shell::DocumentOpener& opener);

}  // namespace brenvox::stampa
