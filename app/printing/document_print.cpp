// The document print driver (see document_print.h).
#include "app/printing/document_print.h"

#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "app/printing/document_body.h"
#include "app/printing/template_options.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"

namespace tavrel::printing {
namespace {


constexpr std::string_view kPrintStopped = "il documento non viene stampato";

// The template's text; one that cannot be read has no options.
std::string file_text(const std::string& path) {
  // A stream that failed to open yields no characters, so the result is the empty text. Binary
  // mode keeps the line ends as they are in the file.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

brenvox::controls::FormValue DocumentPrint::today() const {
  // The C calendar counts years from 1900 and months from 0, hence the two additions: tm_mon 0
  // becomes month 1.
  const std::tm now = app.clock().local_now();
  return *brenvox::controls::FormValue::date({now.tm_year + 1900, now.tm_mon + 1, now.tm_mday});
}

void PrintDocument(brenvox::forms::Application& app, const PrintSite& site, records::ModuleState& state,
                   std::string_view name, std::int32_t doc_id) {
  state.ReloginFlag = true;
  const std::string template_path = site_file_path(site, "\\Report\\" + std::string(name) + ".txt");
  if (!template_ready(app, template_path, kPrintStopped)) return;
  // "Fattura" gives "Fa.txt" and "Contratto" gives "Co.txt", so two prints of the same kind use
  // the same script name.
  PrintScript script(site, std::string(name.substr(0, 2)) + ".txt");
  if (!script_ready(app, script, kPrintStopped)) return;
  DocumentPrint print{app, site, state, script, ReadTemplateOptions(file_text(template_path))};
  brenvox::corvinde::QueryControl& control = *state.Corvinde1;
  // Batch mode lasts only while the document is written. WriteDocumentBody may return early, but
  // it returns to this function, so interactive mode is still restored below.
  control.Tipo = brenvox::corvinde::tipo::kBatch;
  script.write("FF");
  WriteDocumentHeader(script, name, print.options);
  // Without an id the script holds only the "FF" and the logo and template lines, with no
  // "BT"/"ET" pair.
  if (doc_id > 0) {
    script.write("BT");
    WriteDocumentBody(print, name, doc_id);
    script.write("ET");
  }
  control.Tipo = brenvox::corvinde::tipo::kInteractive;
  close_and_render(app, site, script, kPrintStopped);
}

}  // namespace tavrel::printing
