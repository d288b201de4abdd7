// Xvfb, the programs on it, xdotool and the screen pictures.
#include "tests/desktop/xvfb_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QRasterWindow>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

extern char** environ;

namespace brenvox::testing {

namespace {

// Also bounds the wait for the window manager.
constexpr std::chrono::seconds kServerStartLimit{20};
// Applies to xprop runs too.
constexpr std::chrono::seconds kXdotoolLimit{20};
constexpr std::chrono::milliseconds kPollStep{20};

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The test's own connection to the display: Qt allows one application a
// process, so it is made once and kept.
bool connect_qt(const std::string& display) {
  static QGuiApplication* qt = nullptr;
  if (qt) return QGuiApplication::platformName() == "xcb";
  ::setenv("DISPLAY", display.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  // QGuiApplication keeps references to argc and argv, so they must live as long as it does.
  static int argc = 1;
  static char name[] = "desktop-test";
  static char* argv[] = {name, nullptr};
  qt = new QGuiApplication(argc, argv);
  return QGuiApplication::platformName() == "xcb";
}

}  // namespace

// Lets Xvfb choose a free display and report its number through a pipe. Each failure leaves ready_
// false and puts the reason in why_not_; a server that was already spawned stays in server_ for
// the destructor to end.
XvfbSession::XvfbSession() {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    why_not_ = "no pipe for Xvfb";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 3 is the one named after -displayfd in the arguments below.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int spawned = ::posix_spawnp(&server_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    // The destructor signals any positive pid, so a failed spawn must not leave one here.
    server_ = -1;
    why_not_ = "Xvfb cannot be started (Debian package xvfb)";
    return;
  }
  std::string number;
  pollfd wait{pipe_fds[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + kServerStartLimit;
  // The number may arrive in pieces, so reading goes on until the newline. The 100 ms poll lets
  // the deadline be checked, and a read of 0 means the server closed the pipe without finishing
  // the line.
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    if (::poll(&wait, 1, 100) > 0) {
      char buffer[16];
      const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      number.append(buffer, std::size_t(n));
    }
  }
  ::close(pipe_fds[0]);
  if (number.find('\n') == std::string::npos) {
    why_not_ = "Xvfb named no display in time";
    return;
  }
  // "99\n" becomes ":99".
  display_ = ":" + number.substr(0, number.find('\n'));
  if (!connect_qt(display_)) {
    why_not_ = "the test's Qt cannot reach the display " + display_;
    return;
  }
  ready_ = true;
}

bool XvfbSession::start_window_manager() {
  if (window_manager_ > 0) return true;
  if (!ready_) return false;
  // Kept out of started_: it lives as long as the display.
  window_manager_ = spawn({"openbox", "--sm-disable"}, {}, "/dev/null");
  if (window_manager_ <= 0) return false;
  std::erase(started_, window_manager_);
  const auto deadline = std::chrono::steady_clock::now() + kServerStartLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    // A window manager that follows the EWMH standard sets this property on the root window, and
    // xprop then prints a "window id" for it.
    if (property("root", "_NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos) return true;
    serve(std::chrono::milliseconds(100));
  }
  return false;
}

// Runs xprop with a temporary file as its log and returns what the file holds. The file is closed
// at once because spawn() opens it again by name.
std::string XvfbSession::property(const std::string& window, const std::string& name) {
  char log[] = "/tmp/xprop-XXXXXX";
  const int fd = ::mkstemp(log);
  if (fd < 0) return {};
  ::close(fd);
  std::vector<std::string> argv = {"xprop"};
  if (window == "root") {
    argv.push_back("-root");
  } else {
    argv.insert(argv.end(), {"-id", window});
  }
  argv.push_back(name);
  const pid_t pid = spawn(argv, {}, log);
  if (pid > 0) wait_for_exit(pid, kXdotoolLimit);
  std::string out = read_all(log);
  ::unlink(log);
  // xprop reports a missing property in words, which are turned into an empty string here.
  return out.find("not found") == std::string::npos && out.find("no such atom") == std::string::npos ? out : "";
}

// Ends the clients before the server they are connected to. The server gets SIGTERM and not
// SIGKILL, so that it can remove its lock file and socket.
XvfbSession::~XvfbSession() {
  if (window_manager_ > 0 && ::kill(window_manager_, SIGKILL) == 0) ::waitpid(window_manager_, nullptr, 0);
  for (pid_t pid : started_) {
    if (::kill(pid, SIGKILL) == 0) ::waitpid(pid, nullptr, 0);
  }
  if (server_ > 0) {
    ::kill(server_, SIGTERM);
    ::waitpid(server_, nullptr, 0);
  }
}

// Builds the child's environment from this process's own, with the caller's variables taking
// precedence and DISPLAY always that of the session. Returns -1 when the program cannot be
// started.
pid_t XvfbSession::spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& environment,
                         const std::string& log) {
  std::map<std::string, std::string> variables = environment;
  variables["DISPLAY"] = display_;
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    // connect_qt sets QT_QPA_PLATFORM in this process, and children must not inherit it. A caller
    // that wants either of these two variables can still pass it in `environment`.
    if (!variables.count(name) && name != "QT_QPA_PLATFORM" && name != "WAYLAND_DISPLAY") env_text.push_back(entry);
  }
  for (const auto& [name, value] : variables) env_text.push_back(name + "=" + value);
  // Pointers are taken only once env_text is complete, since a growing vector moves its strings.
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<std::string> arg_copy = args;
  std::vector<char*> argv;
  for (auto& a : arg_copy) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Appending lets several runs share one log. Standard error is a copy of descriptor 1, so both
  // streams land in the file in the order written.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (pid > 0) started_.push_back(pid);
  return pid;
}

pid_t XvfbSession::start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                         const std::string& log) {
  return spawn(argv, environment, log);
}

// Reaps the program if it has ended, which uses up its exit status: a later wait_for_exit on the
// same pid returns -1.
bool XvfbSession::running(pid_t pid) {
  int status = 0;
  const pid_t done = ::waitpid(pid, &status, WNOHANG);
  if (done == pid) std::erase(started_, pid);
  return done == 0;
}

void XvfbSession::stop(pid_t pid) {
  // A pid no longer in started_ has been reaped, and the system may have given it to another
  // process.
  if (std::find(started_.begin(), started_.end(), pid) == started_.end()) return;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  std::erase(started_, pid);
}

int XvfbSession::wait_for_exit(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  pid_t done = 0;
  // Polls without blocking so that serve() runs in between; a program that asks for the test's
  // clipboard while ending would otherwise wait for an answer.
  while ((done = ::waitpid(pid, &status, WNOHANG)) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      std::erase(started_, pid);
      return -1;
    }
    serve(kPollStep);
  }
  std::erase(started_, pid);
  // An end by a signal gives -1, as does a pid that cannot be waited for.
  return done == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Error messages are part of the returned text, because spawn() sends both streams to the log.
std::string XvfbSession::xdotool(const std::vector<std::string>& arguments) {
  char log[] = "/tmp/xdotool-XXXXXX";
  const int fd = ::mkstemp(log);
  if (fd < 0) return {};
  ::close(fd);
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const pid_t pid = spawn(argv, {}, log);
  if (pid > 0) wait_for_exit(pid, kXdotoolLimit);
  std::string out = read_all(log);
  ::unlink(log);
  return out;
}

std::string XvfbSession::wait_for_window(const std::string& name_pattern, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string found = xdotool({"search", "--onlyvisible", "--name", name_pattern});
    // The search prints decimal window ids, one a line, and the first is taken. The digit test
    // rejects error messages, which share the output.
    if (!found.empty() && found[0] >= '0' && found[0] <= '9') return found.substr(0, found.find('\n'));
    serve(std::chrono::milliseconds(200));
  }
  return {};
}

void XvfbSession::keys(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // One run for each key, with a pause after it, gives the program time to react, for instance
    // to move the focus, before the next key.
    xdotool({"key", "--clearmodifiers", name});
    serve(std::chrono::milliseconds(150));
  }
}

void XvfbSession::type(const std::string& text) {
  // At 60 ms a character, a text of 400 characters needs about 24 seconds and would be cut off at
  // kXdotoolLimit.
  xdotool({"type", "--delay", "60", text});
  serve(std::chrono::milliseconds(150));
}

void XvfbSession::click(int x, int y) {
  // Held as long as a person holds it: what runs between the press and the
  // release must not lose the click.
  xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "mousedown", "1", "sleep", "0.12", "mouseup", "1"});
  serve(std::chrono::milliseconds(200));
}

// Handles events at least once, even for a time of zero. The short sleep keeps the loop from
// spinning, since processEvents returns at once when nothing is pending.
void XvfbSession::serve(std::chrono::milliseconds time) {
  const auto deadline = std::chrono::steady_clock::now() + time;
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < deadline);
}

// On X11 the text stays with its owner, so another program can paste it only while this process
// handles events.
void XvfbSession::set_clipboard(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
  serve(std::chrono::milliseconds(100));
}

std::string XvfbSession::clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }

namespace {

class BlackWindow : public QRasterWindow {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::black); }
};

}  // namespace

void XvfbSession::cover(const std::string& window, std::chrono::milliseconds time) {
  BlackWindow black;
  // Bypassing the window manager keeps it from moving or decorating the cover, which must lie
  // exactly over the window.
  black.setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
  black.setGeometry(window_geometry(window));
  black.show();
  serve(time);
  black.hide();
}

// Reads lines such as "X=10", "Y=20", "WIDTH=300" and "HEIGHT=200" into a rectangle; atoi stops at
// each line's end. One missing field makes the whole result empty.
QRect XvfbSession::window_geometry(const std::string& window) {
  const std::string shell = xdotool({"getwindowgeometry", "--shell", window});
  int values[4] = {0, 0, 0, 0};
  const char* fields[4] = {"X=", "Y=", "WIDTH=", "HEIGHT="};
  for (int i = 0; i < 4; ++i) {
    const auto at = shell.find(fields[i]);
    if (at == std::string::npos) return {};
    values[i] = std::atoi(shell.c_str() + at + std::char_traits<char>::length(fields[i]));
  }
  return {values[0], values[1], values[2], values[3]};
}

QImage XvfbSession::screenshot(const std::string& png_path, const std::string& window) {
  // Gives programs time to finish painting before the picture is taken.
  serve(std::chrono::milliseconds(300));
  // The whole screen is grabbed and the window's box cut out of it, so anything lying over the
  // window is in the picture too.
  QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  if (!window.empty()) {
    const QRect box = window_geometry(window);
    // An unknown window gives a null image and writes no file; shows_something answers false for
    // it.
    if (box.isEmpty()) return {};
    image = image.copy(box);
  }
  image.save(QString::fromStdString(png_path), "PNG");
  return image;
}

bool shows_something(const QImage& image) {
  if (image.isNull()) return false;
  std::set<QRgb> colours;
  long black = 0, seen = 0;
  // Every third pixel in both directions is enough: a 300 by 300 image gives 100 by 100 samples.
  for (int y = 0; y < image.height(); y += 3) {
    for (int x = 0; x < image.width(); x += 3) {
      const QRgb pixel = image.pixel(x, y);
      colours.insert(pixel);
      ++seen;
      if (qRed(pixel) < 16 && qGreen(pixel) < 16 && qBlue(pixel) < 16) ++black;
    }
  }
  // Needs at least nine colours and less than 90 percent near-black samples: of 10000, 8999 black
  // ones pass and 9000 do not.
  return colours.size() > 8 && black * 10 < seen * 9;
}

}  // namespace brenvox::testing
