// A print script being written (see print_script.h).
#include "app/printing/print_script.h"

#include <string>

#include "platform/forms/application.h"
#include "platform/os/paths.h"

namespace tavrel::printing {
namespace {

constexpr const char* kReportFolder = "\\Report\\";
constexpr const char* kRendererFile = "/stampa";

}  // namespace

std::string site_file_path(const PrintSite& site, std::string_view windows_path) {
  return brenvox::os::path_under(site.data_folder, windows_path);
}

PrintScript::PrintScript(const PrintSite& site, std::string_view file_name)
    : folder_(site.data_folder), path_(site_file_path(site, kReportFolder + std::string(file_name))) {
  out_.open(path_, std::ios::binary | std::ios::trunc);
}

std::string PrintScript::program_path_text(std::string_view windows_path) const {
  return folder_ + std::string(windows_path);
}

void PrintScript::write(std::string_view line) {
  // A line break inside a text from the database would start a command of
  // its own: it becomes a blank.
  std::string one_line(line);
  for (char& c : one_line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  out_.write(one_line.data(), std::streamsize(one_line.size()));
  out_.write("\r\n", 2);
}

bool PrintScript::close() {
  if (!out_.is_open()) return false;
  out_.flush();
  const bool written = out_.good();
  out_.close();
  return written && !out_.fail();
}

bool start_renderer(brenvox::forms::Application& app, const PrintSite& site, const std::string& script_path) {
  brenvox::forms::ProgramStart start;
  start.arguments = {site.installation_folder + kRendererFile, script_path};
  start.mode = brenvox::forms::WindowMode::minimized;
  start.wait = false;
  return bool(app.services().starter->start(start));
}

}  // namespace tavrel::printing
