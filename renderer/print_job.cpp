/*
 * Turns one print script into a PDF. render_script draws it into a document held in memory and
 * returns the bytes unsaved, so a batch can write them on its own threads; run_print_job saves
 * them itself and opens the PDF only after that.
 */
#include "renderer/print_job.h"

#include "platform/pdf/file_output.h"
#include "renderer/script_path.h"
#include "renderer/script_runner.h"

namespace brenvox::stampa {

RenderedScript render_script(std::string_view command_line, const pdf::MessageSink& messages,
                             std::shared_ptr<pdf::ResourceCache> resources) {
  RenderedScript rendered;
  rendered.output = output_path(command_line);
  // Tested before the script is read, so a name with no usable PDF path costs no drawing and
  // leaves both results empty.
  if (!rendered.output) {
    messages("output name too long, no PDF written");
    return rendered;
  }
  pdf::Document doc({}, messages, std::move(resources));
  doc.set_font_map_file("fontmap.lst");
  doc.set_compression(true);
  doc.set_creator(kCreator);

  ScriptRunner runner(doc, messages);
  runner.run_script(command_line);
  rendered.bytes = doc.finish();
  return rendered;
}

bool run_print_job(std::string_view command_line, shell::DocumentOpener& opener) {
  const RenderedScript rendered = render_script(command_line, pdf::write_to_stderr);
  if (!rendered.output || !rendered.bytes) return false;
  if (!pdf::replace_file_contents(*rendered.output, *rendered.bytes)) {
    pdf::write_to_stderr("pdf: cannot write " + *rendered.output);
    return false;
  }
  opener.open_document(*rendered.output);
  return true;
}

}  // namespace brenvox::stampa
