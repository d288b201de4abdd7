#pragma once
// Asking the desktop to open a document with its default application.
#include <string>
#include <vector>

namespace brenvox::shell {

class DocumentOpener {
 public:
  virtual ~DocumentOpener() = default;
  // Hands the file over and does not wait for the application.
  virtual void open_document(const std::string& path) = 0;
};

// Keeps every request instead of opening anything.
class RecordingOpener : public DocumentOpener {
 public:
  void open_document(const std::string& path) override { requests_.push_back(path); }
  const std::vector<std::string>& requests() const { return requests_; }

 private:
  std::vector<std::string> requests_;
};

// Starts "xdg-open PATH" (found on the search path, argument vector, no shell)
// in the current folder. Without a display (neither DISPLAY nor
// WAYLAND_DISPLAY set) there is nothing to show the file on: the request is
// only recorded.
class DesktopOpener : public RecordingOpener {
 public:
  void open_document(const std::string& path) override;
};

}  // namespace brenvox::shell
