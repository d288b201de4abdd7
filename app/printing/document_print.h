// The document print driver: one call prints a bill, a credit note, an
// installment, a loss on credit, a contract, a collection-change or a
// closing document. It reads the options of the kind's template, writes the
// script "\Report\XX.txt" (XX the name's first two letters) with the page's
// header and the document's body, and starts the renderer on it without
// waiting.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/printing/document_header.h"
#include "app/printing/document_query.h"
#include "app/printing/print_script.h"
#include "app/printing/print_site.h"
#include "app/records/module_state.h"
#include "controls/common/form_value.h"

namespace brenvox::forms {
class Application;
}

namespace tavrel::printing {

// What the writers of one document share while it is printed.
struct DocumentPrint {
  brenvox::forms::Application& app;
  const PrintSite& site;
  records::ModuleState& state;
  PrintScript& script;
  TemplateOptions options{};

  DocumentQuery query() { return DocumentQuery(*state.Corvinde1); }
  // Today's date by the program's clock.
  brenvox::controls::FormValue today() const;
};

// Prints the document `name` ("Fattura" with a bill id, "Contratto",
// "Esazione" or "Chiusura" with a customer id). An id of 0 or less prints
// the page's header alone. A missing template or a script that cannot be
// written is told to the user and nothing is rendered.
void PrintDocument(brenvox::forms::Application& app, const PrintSite& site, records::ModuleState& state,
                   std::string_view name, std::int32_t doc_id);

}  // namespace tavrel::printing
