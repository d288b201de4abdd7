// The lines that open every page of a printed document: the company logo
// (the small one for bills and the customer card, the large one for every
// other kind) and the templates of the document kind, which hold its fixed
// frames and captions and which the renderer includes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tavrel::printing {

class PrintScript;

// The option values a template's "EP" line sets; index 0 not 0 leaves
// "DocRic.txt" out of a contract.
using TemplateOptions = std::array<std::int16_t, 6>;

// Appends the logo line and the template lines of the document kind `name`
// (compared exactly): "Fattura", "Contratto", "Chiusura", "Esazione",
// "Estratto", "Diffida", "Utenti", "Rateizzazione", "Ricevuta"; any other
// name gets the large logo and no template.
void WriteDocumentHeader(PrintScript& script, std::string_view name, const TemplateOptions& options);

}  // namespace tavrel::printing
