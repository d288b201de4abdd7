// A private X display for tests that run the windowed programs as a person
// meets them: an Xvfb server on a display of its own, programs started on it
// with their environment, keys and clicks sent with xdotool, and pictures
// of the screen taken by the test itself through Qt's X11 platform. Every
// program and xdotool run has a time limit; the session kills what it
// started, by process id, when it ends. The test's Qt connects once, so a
// test program holds one session for all its tests.
#pragma once

#include <sys/types.h>

#include <QImage>
#include <QRect>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace brenvox::testing {

// Leak-checker suppressions for a sanitizer build's programs on the display:
// the desktop's libraries keep blocks until the process ends.
inline constexpr const char* kDesktopLibraryLeaks = "leak:libfontconfig.so\nleak:libdbus-1.so\n";

class XvfbSession {
 public:
  // Starts Xvfb and connects the test's own Qt to it; ready() says whether
  // both worked, why_not() why not.
  XvfbSession();
  ~XvfbSession();
  XvfbSession(const XvfbSession&) = delete;
  XvfbSession& operator=(const XvfbSession&) = delete;

  // Starts a window manager (Debian openbox) on the display, once, and
  // waits until it manages windows; false when it cannot.
  bool start_window_manager();

  bool ready() const { return ready_; }
  const std::string& why_not() const { return why_not_; }
  const std::string& display() const { return display_; }

  // Starts a program on the display with these variables added; its
  // standard output and error go to `log`.
  pid_t start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
              const std::string& log);
  // Waits for the program's end, keeping the test's X connection served;
  // kills it at the limit. Its exit status, or -1.
  int wait_for_exit(pid_t pid, std::chrono::milliseconds limit);
  bool running(pid_t pid);
  // Ends a program the session started.
  void stop(pid_t pid);

  // Runs xdotool with these arguments (20 s at most); its output.
  std::string xdotool(const std::vector<std::string>& arguments);
  // The first window whose name matches, once one is mapped; empty after
  // the limit.
  std::string wait_for_window(const std::string& name_pattern, std::chrono::milliseconds limit);
  // Keys typed into the window that has the keyboard: names as xdotool
  // knows them ("Tab", "ctrl+v", "alt+a", "Return").
  void keys(const std::vector<std::string>& names);
  void type(const std::string& text);
  void click(int x, int y);

  // Lets the test's Qt answer X requests (the clipboard it owns) for a while.
  void serve(std::chrono::milliseconds time);
  void set_clipboard(const std::string& text);
  std::string clipboard();

  // Lays a black window over this one for a while and takes it away: the
  // window must paint itself again, which a program that does not answer
  // its events cannot do, and the black stays.
  void cover(const std::string& window, std::chrono::milliseconds time);
  // A property of a window as xprop prints it ("" when it has none): the
  // window manager's _NET_WM_ALLOWED_ACTIONS, say.
  std::string property(const std::string& window, const std::string& name);
  // Where the window stands on the screen; empty when it is not known.
  QRect window_geometry(const std::string& window);
  // The window as the screen shows it (the whole screen when no window is
  // given), also saved as a PNG file.
  QImage screenshot(const std::string& png_path, const std::string& window = {});

 private:
  pid_t spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
              const std::string& log);

  bool ready_ = false;
  std::string why_not_;
  std::string display_;
  pid_t server_ = -1;
  pid_t window_manager_ = -1;
  std::vector<pid_t> started_;
};

// Whether a picture shows something: more than a few colours and not
// mostly black.
bool shows_something(const QImage& image);

}  // namespace brenvox::testing
