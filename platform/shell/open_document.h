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
  // Whether the desktop has a program that shows PDF files; without one an
  // opened PDF only lies where it was saved.
  virtual bool shows_pdf() = 0;
};

// Keeps every request instead of opening anything.
class RecordingOpener : public DocumentOpener {
 public:
  void open_document(const std::string& path) override { requests_.push_back(path); }
  bool shows_pdf() override { return pdf_viewer; }
  const std::vector<std::string>& requests() const { return requests_; }
  bool pdf_viewer = true;

 private:
  std::vector<std::string> requests_;
};

// Starts "xdg-open PATH" (found on the search path, argument vector, no shell)
// in the current folder. Without a display (neither DISPLAY nor
// WAYLAND_DISPLAY set) there is nothing to show the file on: the request is
// only recorded. A PDF viewer is the desktop's default application for PDF
// files, as "xdg-mime query default application/pdf" names it.
class DesktopOpener : public RecordingOpener {
 public:
  void open_document(const std::string& path) override;
  bool shows_pdf() override;
};

}  // namespace brenvox::shell
