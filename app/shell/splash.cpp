// The splash window's picture and its load.
#include "app/shell/splash.h"

#include <cmath>
#include <memory>

#include "app/shell/shell_forms.h"
#include "platform/forms/application.h"
#include "platform/forms/control.h"

namespace tavrel::shell {

namespace {

// A drop of water over three waves.
void draw_picture(brenvox::forms::PictureBox& image) {
  // The drawing is a square scaled from the width by integer division. At 100 pixels the tip is at
  // y 10, the belly's centre at 45 with radius 20, and the waves at 68, 78 and 88.
  const int size = image.pixel_width();
  brenvox::forms::Canvas& canvas = image.canvas();
  const brenvox::forms::Rgb water{30, 110, 200};
  canvas.fill_rect({0, 0, size, size}, {230, 240, 250});
  // A cone from the tip down to a round belly.
  const int middle = size / 2;
  const int radius = size / 5;
  const int belly = size * 9 / 20;
  for (int y = size / 10; y <= belly + radius; ++y) {
    int half = 0;
    if (y < belly) {
      // The half width grows from 0 at the tip towards the radius, where the circle takes over: at
      // size 100, row 27 gives 17 * 20 / 35 = 9. The divisor is positive whenever this branch
      // runs.
      half = (y - size / 10) * radius / (belly - size / 10);
    } else {
      // Half the circle's chord at this row: 12 rows below the centre, with radius 20, it is 16.
      half = int(std::sqrt(double(radius * radius - (y - belly) * (y - belly))));
    }
    canvas.line(middle - half, y, middle + half, y, water);
  }
  for (int wave = 0; wave < 3; ++wave) {
    const int y = size * 11 / 16 + wave * size / 10;
    // Each step draws one 8-pixel crest whose peak is 2 pixels above its ends.
    for (int x = 2; x < size - 2; x += 8) {
      canvas.line(x, y + 2, x + 4, y, water);
      canvas.line(x + 4, y, x + 8, y + 2, water);
    }
  }
}

}  // namespace

SplashWindow::SplashWindow(brenvox::forms::Application& app)
    : DefinedForm(app, shell_form("splash.form")) {
  draw_picture(get<brenvox::forms::PictureBox>("Image1"));
  auto& timer = get<brenvox::forms::Timer>("tmrShown");
  timer.on_timer = [this, &timer] {
    // Stopped at its first tick, the timer marks the minimum showing time once per showing.
    timer.set_running(false);
    read_ = true;
    close_if_done();
  };
}

void SplashWindow::show_while_loading() {
  // Both flags are cleared before the window shows, so an earlier showing cannot close this one.
  read_ = left_ = false;
  app().show_inactive(*this);
  get<brenvox::forms::Timer>("tmrShown").set_running(true);
}

void SplashWindow::leave() {
  left_ = true;
  close_if_done();
}

void SplashWindow::close_if_done() {
  // The timer and leave() may come in either order, and the later one closes the window; loaded()
  // keeps a window already gone from being unloaded again.
  if (read_ && left_ && loaded()) app().unload(*this);
}

void SplashWindow::on_load() { get<brenvox::forms::Label>("lblProductName").set_caption(app().title()); }

}  // namespace tavrel::shell
