/*
 * Gives forms what they need from the desktop: settings in INI files, programs started as child
 * processes, clocks, and printing by way of PDF files. Settings are read from disk at each get and
 * save, with no copy held between calls. Printing settles its folder once, saves each job there
 * under a numbered name and hands the finished file to the opener.
 */
#include "platform/forms/desktop_services.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/forms/print_job.h"
#include "platform/pdf/file_output.h"

extern char** environ;

namespace brenvox::forms {

namespace {

// A name safe to be one file name: no separators, no leading dot.
std::string file_name_of(std::string_view name) {
  std::string out;
  for (char c : name) out += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
  // An empty name becomes "_" and ".." becomes "_..", so the result is never empty, hidden or a
  // step up the folder tree.
  if (out.empty() || out[0] == '.') out.insert(out.begin(), '_');
  return out;
}

// Line breaks in a key or value would make lines of their own.
bool fits_one_line(std::string_view text) { return text.find_first_of("\r\n") == std::string_view::npos; }

// A file that cannot be opened reads as empty, so get falls back to its default when no settings
// were saved yet.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string trim_cr(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

bool make_folder(const std::string& path) {
  // Every missing level, each private to the user.
  for (std::size_t slash = 1; slash != std::string::npos;) {
    // Cuts the path at each slash in turn: "/home/u/.config" gives "/home", "/home/u" and then the
    // whole path, when find returns npos and the loop ends. Levels that exist report EEXIST and
    // are passed over.
    slash = path.find('/', slash + 1);
    std::string level = path.substr(0, slash);
    if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

IniSettings::IniSettings(std::string folder) : folder_(std::move(folder)) {
  if (!folder_.empty()) return;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // An empty XDG_CONFIG_HOME counts as unset, as the XDG base directory rules ask. With HOME at
  // "/home/u" the folder becomes "/home/u/.config/brenvox".
  std::string base = config && *config ? config : std::string(home ? home : "") + "/.config";
  folder_ = base + "/brenvox";
}

std::string IniSettings::file_of(const std::string& title) const {
  return folder_ + "/" + file_name_of(title) + ".ini";
}

std::string IniSettings::get(const std::string& title, const std::string& section,
                             const std::string& key, const std::string& fallback) {
  std::istringstream in(read_file(file_of(title)));
  std::string line;
  bool in_section = false;
  while (std::getline(in, line)) {
    line = trim_cr(line);
    if (line.starts_with('[')) {
      in_section = line == "[" + section + "]";
    } else if (in_section && line.starts_with(key + "=")) {
      // The first match wins, and everything after the first "=" is the value: the line "size=a=b"
      // gives "a=b" for the key "size".
      return line.substr(key.size() + 1);
    }
  }
  return fallback;
}

bool IniSettings::save(const std::string& title, const std::string& section,
                       const std::string& key, const std::string& value) {
  // Such text would not read back as it was saved: key "a=b" with value "c" would be found by get
  // as key "a" with value "b=c".
  if (!fits_one_line(section) || !fits_one_line(key) || !fits_one_line(value) ||
      key.find('=') != std::string::npos || section.find(']') != std::string::npos) {
    return false;
  }
  std::istringstream in(read_file(file_of(title)));
  std::string out;
  std::string line;
  bool in_section = false;
  bool written = false;
  auto write_pair = [&] { out += key + "=" + value + "\n"; written = true; };
  while (std::getline(in, line)) {
    line = trim_cr(line);
    if (line.starts_with('[')) {
      // The section ends here without the key, so the pair goes in before the next header.
      if (in_section && !written) write_pair();
      in_section = line == "[" + section + "]";
    } else if (in_section && line.starts_with(key + "=")) {
      // The new pair takes the place of the first match; further lines with the same key in that
      // section are dropped.
      if (!written) write_pair();
      continue;
    }
    out += line + "\n";
  }
  if (!written) {
    // No header is needed when the file ends inside the wanted section, as the pair then simply
    // joins it.
    if (!in_section) out += "[" + section + "]\n";
    write_pair();
  }
  return make_folder(folder_) && pdf::replace_file_contents(file_of(title), out);
}

StartOutcome SpawnStarter::start(const ProgramStart& start) {
  if (start.arguments.empty() || start.arguments[0].empty()) return {};
  // posix_spawnp takes pointers to writable characters, so the arguments are copied. The copies
  // must not be resized once argv points into them.
  std::vector<std::string> arguments = start.arguments;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return {};
  if (!start.wait) return {true, std::nullopt};
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    // A signal can interrupt the wait before the program ends; only that case tries again.
    if (errno != EINTR) return {};
  }
  // A program ended by a signal has no exit code: it counts as started, with no code given.
  if (!WIFEXITED(status)) return {true, std::nullopt};
  return {true, WEXITSTATUS(status)};
}

std::int64_t SystemClock::monotonic_ms() {
  using namespace std::chrono;
  // Steady time does not jump when the system clock is set. Its starting point is arbitrary, so
  // only differences between two readings mean anything.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::tm SystemClock::local_now() {
  std::time_t now = std::time(nullptr);
  std::tm out{};
  ::localtime_r(&now, &out);
  return out;
}

PdfPrinters::PdfPrinters(shell::DocumentOpener& opener, std::string folder)
    : opener_(opener), folder_(std::move(folder)) {}

std::optional<std::string> PdfPrinters::print(PrintJob& job, std::string* error) {
  if (folder_.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/brenvox-print-XXXXXX";
    // mkdtemp writes the chosen name over the six X's in place, so templ then holds the real
    // folder, which is kept for later prints.
    if (!::mkdtemp(templ.data())) {
      if (error) *error = "no folder for the printed file";
      return std::nullopt;
    }
    folder_ = templ;
  }
  // The number counts finished prints: a first job titled "a/b" becomes "a_b-1.pdf", and a failed
  // save does not use up its number.
  std::string path = folder_ + "/" + file_name_of(job.title()) + "-" +
                     std::to_string(printed_.size() + 1) + ".pdf";
  if (!job.save(path)) {
    if (error) *error = "cannot write " + path;
    return std::nullopt;
  }
  printed_.push_back(path);
  opener_.open_document(path);
  return path;
}

}  // namespace brenvox::forms
