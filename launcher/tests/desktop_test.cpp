// The launcher on a private X display while its download hangs (a site that
// takes the connection and never answers): the window paints itself, with
// its message, even after it was covered, and its picture goes to the
// build's artifacts.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "launcher/tests/support/launcher_fixture.h"
#include "tests/desktop/xvfb_session.h"
#include "platform/os/tests/beside_this_program.h"

namespace brenvox::gavrotti::testing {
namespace {

using namespace std::chrono_literals;

// A port that takes connections into its backlog and never answers them.
class SilentSite {
 public:
  SilentSite() {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(socket_, 4) == 0 &&
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~SilentSite() { ::close(socket_); }
  int port() const { return port_; }

 private:
  int socket_ = -1;
  int port_ = 0;
};

class GavrottiDesktopTest : public LauncherFixture {
 protected:
  brenvox::testing::XvfbSession session;
};

TEST_F(GavrottiDesktopTest, TheWindowIsPaintedWhileTheDownloadBlocks) {
  ASSERT_TRUE(session.ready()) << session.why_not();
  SilentSite site;
  ASSERT_GT(site.port(), 0);
  fs::copy_file(::brenvox::testing::beside_this_program(GAVROTTI_PROGRAM), install_ / "gavrotti");
  std::ofstream(install_ / "gavrotti.conf") << "site = http://127.0.0.1:" << site.port()
                                            << "\npublic-key = " << std::string(64, '0')
                                            << "\nconnect-timeout = 5\nlow-speed-limit = 1\nlow-speed-time = 60\n";
  std::ofstream(root_ / "leaks.supp") << brenvox::testing::kDesktopLibraryLeaks;
  const pid_t launcher = session.start({(install_ / "gavrotti").string(), "0tavrel" + install_.string()},
                                       {{"HOME", root_.string()},
                                        {"LSAN_OPTIONS", "suppressions=" + (root_ / "leaks.supp").string()}},
                                       (root_ / "gavrotti.log").string());
  ASSERT_GT(launcher, 0);
  const std::string window = session.wait_for_window("^Controllo Accesso Tavrel - Download center$", 20s);
  ASSERT_FALSE(window.empty()) << read_file(root_ / "gavrotti.log");
  session.serve(1500ms);
  // Covered and uncovered while the download blocks, it paints itself again.
  session.cover(window, 1000ms);
  session.serve(1000ms);
  ASSERT_TRUE(session.running(launcher)) << "the download ended: " << read_file(root_ / "gavrotti.log");

  const std::string folder = std::string(::brenvox::testing::beside_this_program(GAVROTTI_ARTIFACT_DIR)) + "/screenshots";
  fs::create_directories(folder);
  const QImage shot = session.screenshot(folder + "/gavrotti-downloading.png", window);
  EXPECT_TRUE(brenvox::testing::shows_something(shot)) << "the window is blank or black";
  // The downloading message's light cyan box is on the screen.
  int message = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb pixel = shot.pixel(x, y);
      if (qRed(pixel) == 192 && qGreen(pixel) == 255 && qBlue(pixel) == 255) ++message;
    }
  }
  EXPECT_GT(message, shot.width() * shot.height() / 10) << "the message is not painted";
}

}  // namespace
}  // namespace brenvox::gavrotti::testing
