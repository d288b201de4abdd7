// What the store itself costs for a run: every statement the in-process
// dataserver gives SQLite on one database file is recorded (its SQL and
// the values bound to it, read back from SQLite's expanded text), and
// replayed later in one plain SQLite connection, each distinct statement
// prepared once, on a fresh copy of the same file.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace bench {

// Processor seconds of the whole process (every thread, user and system):
// unlike the time on the clock, not stretched by a loaded machine.
double process_cpu_seconds();

class StoreRecording {
 public:
  // Traces the connections opened from now until untrace; what runs on
  // the file at path is recorded while recording is on.
  void trace(const std::string& path);
  void untrace();
  void set_recording(bool on) { on_ = on; }

  // Runs the recorded statements on the file at path, in order; seconds,
  // or a negative number when the file does not open or a statement does
  // not prepare (said on stderr). The process's processor seconds over the
  // same span go to cpu.
  double replay(const std::string& path, double* cpu = nullptr) const;

  std::size_t statements() const { return calls_.size(); }
  std::size_t distinct() const { return texts_.size(); }
  // Statements whose values could not be read back, left out of the replay.
  std::size_t unread() const { return unread_; }
  // Statements recorded on other files, left out.
  std::size_t elsewhere() const { return elsewhere_; }

  // Called by SQLite's trace.
  void record(const char* sql, const char* expanded, const char* file);

 private:
  struct Call {
    std::uint32_t text = 0;
    std::size_t values_at = 0;  // in values_
    std::size_t values_end = 0;
  };

  std::string path_;
  const char* last_file_ = nullptr;
  bool last_file_ours_ = false;
  bool on_ = false;
  std::unordered_map<std::string, std::uint32_t> ids_;
  std::vector<std::string> texts_;
  std::vector<Call> calls_;
  // Each value: its kind (n, i, f, t, b), its parameter's number in two
  // bytes, then 8 bytes of a number or 4 of a length and the bytes.
  std::string values_;
  std::size_t unread_ = 0;
  std::size_t elsewhere_ = 0;
};

}  // namespace bench
