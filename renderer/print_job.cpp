#include "renderer/print_job.h"

#include "platform/pdf/document.h"
#include "renderer/script_path.h"
#include "renderer/script_runner.h"

namespace brenvox::stampa {

bool run_print_job(std::string_view command_line, shell::DocumentOpener& opener) {
  pdf::Document doc;
  doc.set_font_map_file("fontmap.lst");
  doc.set_compression(true);
  doc.set_creator(kCreator);

  ScriptRunner runner(doc);
  runner.run_script(command_line);

  auto output = output_path(command_line);
  if (!output) {
    pdf::write_to_stderr("output name too long, no PDF written");
    return false;
  }
  if (!doc.save(*output)) return false;
  opener.open_document(*output);
  return true;
}

}  // namespace brenvox::stampa
