// The services the programs with windows are given instead of reaching the
// desktop themselves. Every one has a recording double (recording_services.h)
// and a real implementation; a program receives them all in one Services.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/clipboard/clipboard.h"
#include "platform/msgbox/message_box.h"
#include "platform/shell/open_document.h"

namespace brenvox::forms {

class PrintJob;

struct InputBoxRequest {
  std::string prompt;
  std::string title;
  std::string default_text;
  bool hide_typing = false;  // each typed character shows as "*"
};

class InputBoxes {
 public:
  virtual ~InputBoxes() = default;
  // The typed text; Cancel gives "".
  virtual std::string ask(const InputBoxRequest& request) = 0;
};

struct FileDialogRequest {
  std::string title;
  std::string initial_folder;
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The chosen file's path; nothing on Cancel.
  virtual std::optional<std::string> open_file(const FileDialogRequest& request) = 0;
  virtual void printer_setup() = 0;
};

// Per-user settings: text values by program title, section and key.
class Settings {
 public:
  virtual ~Settings() = default;
  virtual std::string get(const std::string& title, const std::string& section,
                          const std::string& key, const std::string& fallback = {}) = 0;
  virtual bool save(const std::string& title, const std::string& section, const std::string& key,
                    const std::string& value) = 0;
};

enum class WindowMode { normal, minimized, hidden };

struct ProgramStart {
  std::vector<std::string> arguments;  // arguments[0] is the program
  WindowMode mode = WindowMode::normal;
  bool wait = false;
};

// What became of a start: false when the program could not be started (or,
// waited, not waited for); a waited program's exit status when it exited by
// itself rather than by a signal.
struct StartOutcome {
  bool started = false;
  std::optional<int> exit_status;
  explicit operator bool() const { return started; }
};

class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  virtual StartOutcome start(const ProgramStart& start) = 0;
};

// Where finished print jobs go: a PDF file, then the desktop's viewer.
class Printers {
 public:
  virtual ~Printers() = default;
  // Takes a finished job; the file it went to, or null with a reason when
  // it could not be printed.
  virtual std::optional<std::string> print(PrintJob& job, std::string* error) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds of a clock that only goes forward, for timers.
  virtual std::int64_t monotonic_ms() = 0;
  // The local date and time now.
  virtual std::tm local_now() = 0;
};

struct Services {
  MessageBoxes* boxes = nullptr;
  InputBoxes* input = nullptr;
  FileDialogs* dialogs = nullptr;
  Clipboard* clipboard = nullptr;
  Settings* settings = nullptr;
  ProgramStarter* starter = nullptr;
  shell::DocumentOpener* opener = nullptr;
  Printers* printers = nullptr;
  Clock* clock = nullptr;
};

}  // namespace brenvox::forms
