// The real services of a program run on a Linux desktop: settings in INI
// files under $XDG_CONFIG_HOME, programs started with posix_spawn and an
// argument vector, the system clock, and printing to a PDF file that the
// desktop's viewer opens. Message boxes, input boxes, file dialogs and the
// clipboard come from the toolkit backend.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/services.h"

namespace brenvox::forms {

// One INI file per program title: "$XDG_CONFIG_HOME/brenvox/TITLE.ini"
// (else ~/.config), sections "[NAME]" and lines "KEY=VALUE", Windows-1252.
// Saving rewrites the file through a temporary file and a rename.
class IniSettings : public Settings {
 public:
  // folder: where the files go; empty for the default above.
  explicit IniSettings(std::string folder = {});
  std::string get(const std::string& title, const std::string& section, const std::string& key,
                  const std::string& fallback = {}) override;
  bool save(const std::string& title, const std::string& section, const std::string& key,
            const std::string& value) override;
  std::string file_of(const std::string& title) const;

 private:
  std::string folder_;
};

// posix_spawnp with the argument vector; never a shell.
class SpawnStarter : public ProgramStarter {
 public:
  StartOutcome start(const ProgramStart& start) override;
};

class SystemClock : public Clock {
 public:
  std::int64_t monotonic_ms() override;
  std::tm local_now() override;
};

// Saves each job as a PDF file in a folder of its own and hands it to the
// document opener (the desktop's viewer, or a recording one in tests).
class PdfPrinters : public Printers {
 public:
  // folder: where the files go; empty for a private folder under $TMPDIR.
  PdfPrinters(shell::DocumentOpener& opener, std::string folder = {});
  std::optional<std::string> print(PrintJob& job, std::string* error) override;
  const std::vector<std::string>& printed() const { return printed_; }

 private:
  shell::DocumentOpener& opener_;
  std::string folder_;
  std::vector<std::string> printed_;
};

}  // namespace brenvox::forms
