// A file written beside its target under a temporary name and renamed over
// the target only once it is complete, so that the target is never seen
// half-written and a failure leaves nothing behind.
#pragma once

#include <string>

namespace brenvox::gavrotti {

class PendingFile {
 public:
  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~PendingFile();

  // Creates a new private file beside target.
  bool create(const std::string& target, std::string* reason);
  bool write(const void* data, std::size_t count);
  // Flushes it to disk, gives it the mode and renames it over the target.
  bool commit(unsigned mode, std::string* reason);

 private:
  void discard();

  int fd_ = -1;
  std::string target_;
  std::string temporary_;
};

// True when the path itself is a symbolic link (whatever it points to).
bool is_symbolic_link(const std::string& path);

// Creates the folder (private to the user) when it is missing; refuses one
// that is a symbolic link, not a folder, not the user's own or writable by
// others.
bool prepare_folder(const std::string& folder, std::string* reason);

}  // namespace brenvox::gavrotti
