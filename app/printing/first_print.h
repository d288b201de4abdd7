// The first print of a bill document: a document without a number is
// numbered only when the operator confirms its issue; a numbered one is a
// reprint, and a refused or failed numbering prints as a test print.
#pragma once

#include <cstdint>
#include <string>

#include "app/printing/bill_document.h"
#include "controls/common/form_value.h"

namespace tavrel::printing {

struct DocumentPrint;

inline constexpr const char* kReprint = "Ristampa";
inline constexpr const char* kTestPrint = "Prova di stampa";

// What the page header shows of the outcome.
struct FirstPrintOutcome {
  std::int32_t number = 0;
  brenvox::controls::FormValue issue_date;
  std::string status;  // empty, "Ristampa" or "Prova di stampa"
  bool registered = false;
};

// Asks "Confermi emissione ..." for an unnumbered bill and, on OK, numbers
// and registers it; a reprint asks nothing.
FirstPrintOutcome ConfirmFirstPrint(DocumentPrint& print, const BillHeader& bill);

}  // namespace tavrel::printing
