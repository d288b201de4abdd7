// The lines that open every page of a document (see document_header.h).
#include "app/printing/document_header.h"

#include <string>

#include "app/printing/print_script.h"

namespace tavrel::printing {
namespace {

// Path, then x, y, angle, width, height and the two scales; the path field
// ends with a blank, which the renderer drops.
constexpr const char* kSmallLogo = "\\Report\\logofa.jpg | 28| 810| 0| 50| 27| 0| 0";
constexpr const char* kLargeLogo = "\\Report\\logo.jpg | 28| 722| 0| 255| 88| 0| 0";
constexpr const char* kReceiptSlip = "\\Report\\DocRic.txt";

struct DocumentKind {
  std::string_view name;
  bool small_logo;
  const char* kind_template;
  bool receipt_slip;  // followed by "DocRic.txt"
};

constexpr DocumentKind kKinds[] = {
    {"Fattura", true, "\\Report\\Fattura.txt", false},
    {"Contratto", false, "\\Report\\Contratto.txt", true},
    {"Chiusura", false, "\\Report\\Chiusura.txt", true},
    {"Esazione", false, "\\Report\\Esazione.txt", true},
    {"Estratto", false, "\\Report\\Estratto.txt", false},
    {"Diffida", false, "\\Report\\Diffida.txt", false},
    {"Utenti", true, "\\Report\\Scheda.txt", false},
    {"Rateizzazione", false, "\\Report\\Rate.txt", true},
    {"Ricevuta", false, "\\Report\\Ricevuta.txt", false},
};

}  // namespace

void WriteDocumentHeader(PrintScript& script, std::string_view name, const TemplateOptions& options) {
  const DocumentKind* kind = nullptr;
  for (const DocumentKind& k : kKinds)
    if (k.name == name) kind = &k;
  script.write("PI" + script.program_path_text(kind && kind->small_logo ? kSmallLogo : kLargeLogo));
  if (!kind) return;
  script.write("FT" + script.program_path_text(kind->kind_template));
  // A contract's template may ask for no receipt slip.
  const bool slip = kind->receipt_slip && !(name == "Contratto" && options[0] != 0);
  if (slip) script.write("FT" + script.program_path_text(kReceiptSlip));
}

}  // namespace tavrel::printing
