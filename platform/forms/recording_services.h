// Test doubles of the services: each records what the program asked and
// answers from what the test set up. Message boxes have their scripted
// double in the headless driver.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/services.h"

namespace brenvox::forms {

class RecordingInputBoxes : public InputBoxes {
 public:
  std::string ask(const InputBoxRequest& request) override;
  std::deque<std::string> answers;  // "" (Cancel) once they run out
  std::vector<InputBoxRequest> asked;
};

class RecordingFileDialogs : public FileDialogs {
 public:
  std::optional<std::string> open_file(const FileDialogRequest& request) override;
  void printer_setup() override { ++printer_setups; }
  std::deque<std::optional<std::string>> answers;  // Cancel once they run out
  std::vector<FileDialogRequest> asked;
  int printer_setups = 0;
};

class MemorySettings : public Settings {
 public:
  std::string get(const std::string& title, const std::string& section, const std::string& key,
                  const std::string& fallback = {}) override;
  bool save(const std::string& title, const std::string& section, const std::string& key,
            const std::string& value) override;
  std::map<std::string, std::string> values;  // "title/section/key"
};

class RecordingStarter : public ProgramStarter {
 public:
  // Without a stand-in every program starts, and a waited one exits with 0.
  StartOutcome start(const ProgramStart& start) override;
  std::vector<ProgramStart> started;
  // Runs in place of a waited program (for example: puts a code on the clipboard).
  std::function<StartOutcome(const ProgramStart&)> stand_in;
};

// A clock that moves only when the test says so.
class FixedClock : public Clock {
 public:
  explicit FixedClock(std::tm local);
  std::int64_t monotonic_ms() override { return monotonic_; }
  std::tm local_now() override;
  void advance_ms(std::int64_t ms);
  void set_monotonic(std::int64_t ms);

 private:
  std::int64_t monotonic_ = 0;
  std::int64_t wall_start_ = 0;  // seconds, local time as if it were UTC
};

// A local time for tests: year, month 1-12, day, hour, minute, second.
std::tm local_time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace brenvox::forms
