// A print script being written (see print_script.h).
#include "app/printing/print_script.h"

#include <filesystem>
#include <string>

#include "app/records/record_messages.h"
#include "platform/forms/application.h"
#include "platform/os/paths.h"
#include "platform/shell/open_document.h"

namespace tavrel::printing {
namespace {

constexpr const char* kReportFolder = "\\Report\\";
constexpr const char* kRendererFile = "/stampa";
// Said after a print when the desktop has no viewer to open the PDF, which
// then only lies beside its script.
constexpr const char* kSavedWithoutViewer =
    "Nessun programma apre i file PDF su questo computer: il documento \xE8 salvato in ";
// What stands for a "|" inside a text: the broken bar of Windows-1252.
constexpr char kTextBar = '\xA6';

// How many "|" come before a command's text, which runs to the end of the
// line; 0 for a command without a text.
std::size_t separators_before_text(std::string_view line) {
  if (line.starts_with("PT")) return 2;
  if (line.starts_with("TB")) return 6;
  return 0;
}

bool is_control_byte(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code < 0x20 || code == 0x7F;
}

void tell_stopped(brenvox::forms::Application& app, const std::string& reason, std::string_view outcome) {
  tavrel::records::tell(app, reason + ": " + std::string(outcome) + ".");
}

}  // namespace

std::string site_file_path(const PrintSite& site, std::string_view windows_path) {
  return brenvox::os::path_under(site.data_folder, windows_path);
}

PrintScript::PrintScript(const PrintSite& site, std::string_view file_name)
    : folder_(site.data_folder), path_(site_file_path(site, kReportFolder + std::string(file_name))) {
  // The old script goes and a new file takes its name: a renderer still
  // reading the old one keeps it whole, and the file system need not write
  // the old one out first, as it does for a file cut to nothing.
  std::error_code ignored;
  if (!std::filesystem::is_directory(path_, ignored)) std::filesystem::remove(path_, ignored);
  out_.open(path_, std::ios::binary | std::ios::trunc);
}

std::string PrintScript::program_path_text(std::string_view windows_path) const {
  return folder_ + std::string(windows_path);
}

void PrintScript::write(std::string_view line) {
  // The renderer ends a line at any byte of code 13 or less, so a TAB or
  // another control byte inside a text from the database or a form would
  // start a command of its own: every control byte becomes a blank. A "|"
  // inside the text would end it and turn the rest into the command's next
  // values (a text angle).
  std::string one_line(line);
  const std::size_t before_text = separators_before_text(line);
  std::size_t separators = 0;
  for (char& c : one_line) {
    if (is_control_byte(c)) c = ' ';
    if (c == '|' && before_text > 0 && separators++ >= before_text) c = kTextBar;
  }
  out_.write(one_line.data(), std::streamsize(one_line.size()));
  out_.write("\r\n", 2);
}

void PrintScript::write_text(int x, int y, std::string_view text) {
  write("PT " + std::to_string(x) + "|" + std::to_string(y) + "|" + std::string(text));
}

bool PrintScript::close() {
  if (!out_.is_open()) return false;
  out_.flush();
  const bool written = out_.good();
  out_.close();
  return written && !out_.fail();
}

bool template_ready(brenvox::forms::Application& app, const std::string& template_path, std::string_view outcome) {
  if (std::filesystem::is_regular_file(template_path)) return true;
  tell_stopped(app, "Manca il modello di stampa " + template_path, outcome);
  return false;
}

bool script_ready(brenvox::forms::Application& app, const PrintScript& script, std::string_view outcome) {
  if (script.is_open()) return true;
  tell_stopped(app, "Non riesco a scrivere il file " + script.path(), outcome);
  return false;
}

void close_and_render(brenvox::forms::Application& app, const PrintSite& site, PrintScript& script,
                      std::string_view outcome) {
  if (!script.close()) {
    tell_stopped(app, "Non riesco a scrivere il file " + script.path(), outcome);
    return;
  }
  if (!start_renderer(app, site, script.path()))
    tavrel::records::tell(app, "Non riesco ad avviare il programma di stampa " + site.installation_folder +
                                   kRendererFile + ".");
}

bool start_renderer(brenvox::forms::Application& app, const PrintSite& site, const std::string& script_path) {
  brenvox::forms::ProgramStart start;
  start.arguments = {site.installation_folder + kRendererFile, script_path};
  start.mode = brenvox::forms::WindowMode::minimized;
  start.wait = false;
  if (!app.services().starter->start(start)) return false;
  brenvox::shell::DocumentOpener* opener = app.services().opener;
  if (opener && !opener->shows_pdf()) tavrel::records::tell(app, kSavedWithoutViewer + script_path + ".pdf");
  return true;
}

}  // namespace tavrel::printing
