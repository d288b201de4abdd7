// A print script being written: the file "\Report\NAME" under the site's
// data folder (the folder the windows call the program folder), one command
// per line ended by CR LF, text in Windows-1252 bytes as the program holds
// it. The prints write their commands through it and then hand the closed
// script to the renderer, which reads the "FT" and "PI" paths that name
// files under the program folder with "\" separators.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

#include "app/printing/print_site.h"

namespace brenvox::forms {
class Application;
}

namespace tavrel::printing {

// The file that a windows name under the program folder ("\Report\X.txt")
// stands for on this system.
std::string site_file_path(const PrintSite& site, std::string_view windows_path);

class PrintScript {
 public:
  // Creates the script "\Report\<file_name>", replacing an old one.
  PrintScript(const PrintSite& site, std::string_view file_name);

  bool is_open() const { return out_.is_open(); }
  const std::string& path() const { return path_; }
  // The program folder's path followed by `windows_path`, as the renderer
  // reads it in "FT" and "PI" lines.
  std::string program_path_text(std::string_view windows_path) const;

  // Appends one command line; a control byte inside it (one the renderer
  // would take as a line end) becomes a blank, so a text never starts a
  // command.
  void write(std::string_view line);
  // Draws `text` at (x, y): "PT x|y|text", the coordinates as plain digits.
  void write_text(int x, int y, std::string_view text);
  // Closes the file; false when any line could not be written.
  bool close();

 private:
  std::string folder_;
  std::string path_;
  std::ofstream out_;
};

// Starts the renderer on the closed script by argument vector, minimized,
// without waiting; false when it could not be started. On a desktop without
// a PDF viewer it says where the PDF is saved (the script's path and ".pdf").
bool start_renderer(brenvox::forms::Application& app, const PrintSite& site, const std::string& script_path);

// The steps where a print may stop, each telling the user why and then
// `outcome` ("il documento non viene stampato").
// The template is there to be read.
bool template_ready(brenvox::forms::Application& app, const std::string& template_path, std::string_view outcome);
// The new script could be made.
bool script_ready(brenvox::forms::Application& app, const PrintScript& script, std::string_view outcome);
// Closes the script and, when every line was written, starts the renderer.
void close_and_render(brenvox::forms::Application& app, const PrintSite& site, PrintScript& script,
                      std::string_view outcome);

}  // namespace tavrel::printing
