/*
 * Fills the splash window once with its background, version and year, then redraws the whole
 * progress bar on each draw_progress call. The bar's scale is carried from one call to the next.
 */
#include "fiscalcode/windows/splash_form.h"

#include "fiscalcode/version.h"
#include "fiscalcode/windows/form_definitions.h"
#include "fiscalcode/windows/pictures.h"
#include "platform/forms/application.h"

namespace brenvox::nerbal {

using namespace brenvox::forms;

SplashForm::SplashForm(Application& app, int year)
    : DefinedForm(app, NerbalFormDefinition("splash_form.form")),
      progress_bar(get<PictureBox>("picScor")),
      year_label(get<Label>("lblAnno")),
      scale_width_(progress_bar.bounds().width) {
  if (auto background = ProgramBitmap(kSplashBitmap)) {
    canvas().picture(background, {0, 0, background->width(), background->height()}, 0, 0);
  }
  get<Label>("lblVersione").set_caption("Versione " + FullVersion());
  year_label.set_caption(std::to_string(year));
}

void SplashForm::draw_progress(int maximum, int value, const std::string& caption) {
  if (value > maximum) return;
  // The limit here is still the scale of the previous call, and only then does maximum replace it:
  // after a call with maximum 100, a call with 200 and value 150 is drawn at 100, half the bar.
  if (value > scale_width_) value = scale_width_;
  scale_width_ = maximum;
  drawn_value_ = value;
  Canvas& canvas = progress_bar.canvas();
  const int width = progress_bar.pixel_width();
  const int height = progress_bar.pixel_height();
  const Font font = progress_bar.font();
  const TextMetrics& metrics = app().metrics();
  canvas.clear();
  canvas.fill_rect({0, 0, width, height}, progress_bar.back_color());
  canvas.text((width - metrics.text_width(caption, font)) / 2,
              (height - metrics.text_height(font)) / 2, caption, font, colors::kBlack);
  // The bar inverts the caption where it covers it.
  const int filled = maximum > 0 ? width * value / maximum : 0;
  // With a width of 300, value 50 of 100 inverts the left 150 pixels. A maximum of 0 gives an
  // empty bar instead of a division by zero.
  canvas.invert_rect({0, 0, filled, height});
  progress_bar.repaint();
  // Handles pending events now, so the bar can be seen moving while the caller is still busy
  // loading.
  app().do_events();
}

}  // namespace brenvox::nerbal
