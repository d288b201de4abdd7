// Everything between "BT" and "ET" of a document's first page and the pages
// it goes on to: the data read before drawing, the first-print numbering of
// a bill, the page header, then the document's sections in their order.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavrel::printing {

struct DocumentPrint;

// "Fattura": `doc_id` is a bill id; "Contratto", "Esazione", "Chiusura": a
// customer id. Without the customer's row nothing is drawn.
void WriteDocumentBody(DocumentPrint& print, std::string_view name, std::int32_t doc_id);

}  // namespace tavrel::printing
