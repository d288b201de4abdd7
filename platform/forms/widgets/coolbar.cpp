/*
 * Lays out a row of image buttons, tracks which one the pointer is over, and paints the result on
 * a picture box. Mouse events go through draw, which works out the hot button and calls paint_all
 * only if the hover state, the press state or the colours changed, or a refresh was asked for.
 * Moving the pointer also restarts a timer whose tick opens the tooltip window. Button numbers
 * start at 1, with 0 for none, and nothing is painted until create has supplied the box and at
 * least one button exists.
 */
#include "platform/forms/widgets/coolbar.h"

#include <algorithm>

#include "platform/forms/geometry.h"

namespace brenvox::forms {

namespace {

constexpr int kLeftMargin = 6;
constexpr int kHandleWidth = 6;
constexpr int kHandleLeft = 3;
constexpr int kTopMargin = 4;
constexpr int kBarGap = 6;
constexpr int kImageTop = 4;
constexpr int kCaptionGap = 2;
constexpr int kCaptionPadding = 4;  // around the widest caption and under the image

const Font kCaptionFont{"MS Sans Serif", 8.25f, false};
const Font kToolTipFont{"MS Sans Serif", 8.25f, false};
constexpr Rgb kToolTipBack{255, 255, 224};
constexpr int kToolTipLabelInset = 15;  // twips
constexpr int kToolTipFrame = 60;       // twips

// Strips spaces only, not tabs. A text of nothing but spaces gives an empty string, which the
// tooltip code takes as nothing to show.
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

Coolbar::Coolbar(Application& app) : app_(app) {}

Coolbar::~Coolbar() {
  if (tooltip_ && tooltip_->loaded()) app_.unload(*tooltip_);
}

void Coolbar::take_colours() {
  colours_ = use_system_colours_
                 ? app_.system_colors()
                 : SystemColors{colors::kLightGray, colors::kDarkGray, colors::kWhite, colors::kBlack};
}

// Keeps plain pointers to the form, box and timer, so these must outlive their use here. The strip
// is shared.
void Coolbar::create(Form& host, PictureBox& bar, std::shared_ptr<const Picture> strip,
                     Timer& timer) {
  host_ = &host;
  bar_ = &bar;
  strip_ = std::move(strip);
  timer_ = &timer;
  take_colours();
  bar_->set_border(false);
  bar_->set_back_color(colours_.button_face);
  bar_->set_fore_color(colours_.button_text);
  timer_->set_running(false);
  // Must be set before refresh, since draw returns at once while it is false.
  created_ = true;
  refresh();
}

int Coolbar::button_width() const { return show_text_ ? big_width_ : small_width_; }
int Coolbar::button_height() const { return show_text_ ? big_height_ : small_height_; }
// The extra pixel holds the bottom line of the hover frame, which lies at top margin plus button
// height. With a height of 28 the line is at 32 and the bar is 4 * 2 + 28 + 1 = 37 high.
int Coolbar::bar_height() const { return kTopMargin * 2 + button_height() + 1; }

void Coolbar::add_button(std::string caption, std::string tooltip) {
  const TextMetrics& metrics = app_.metrics();
  // The big size only grows here, so the widest caption so far sets the width of all buttons when
  // text is shown; the small size is untouched. This lays out but does not paint, so a refresh
  // must follow for the button to appear.
  big_width_ = std::max(big_width_, metrics.text_width(caption, kCaptionFont) + kCaptionPadding);
  big_height_ = std::max(big_height_, image_height_ + kCaptionPadding + kCaptionGap +
                                          metrics.text_height(kCaptionFont) + kCaptionGap);
  buttons_.push_back({std::move(caption), std::move(tooltip), true, 0});
  layout();
}

void Coolbar::add_bar(int button) {
  bars_.push_back(button);
  layout();
}

// Each bar start pushes its button and all later ones right by the gap. With the handle shown and
// width 28, three buttons start at 12, 40 and 68; a bar at 2 makes that 12, 46 and 74. A start
// beyond the last button has no effect until enough buttons are added, as add_button lays out
// again. A start listed twice shifts twice.
void Coolbar::layout() {
  const int start = kLeftMargin + (show_handle_ ? kHandleWidth : 0);
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i].x = start + int(i) * button_width();
  for (int first : bars_) {
    for (int i = first; i >= 1 && i <= button_count(); ++i) buttons_[std::size_t(i - 1)].x += kBarGap;
  }
}

void Coolbar::enable_button(int button, bool on) {
  if (button >= 1 && button <= button_count()) buttons_[std::size_t(button - 1)].enabled = on;
  refresh();
}

void Coolbar::refresh() { draw(std::nullopt, std::nullopt); }

void Coolbar::set_bitmap_size(int width, int height) {
  // Moves the height by the change in image height, keeping the caption space: going from 20 to 32
  // turns 40 into 52. The small size has to be set separately.
  big_height_ += height - image_height_;
  image_width_ = width;
  image_height_ = height;
  layout();
}

void Coolbar::set_big_button_size(int width, int height) {
  // Replaces any width and height that captions have built up; buttons added afterwards can
  // enlarge them again.
  big_width_ = width;
  big_height_ = height;
  layout();
}

void Coolbar::set_small_button_size(int width, int height) {
  small_width_ = width;
  small_height_ = height;
  layout();
}

void Coolbar::set_show_text(bool on) {
  show_text_ = on;
  layout();
  refresh();
}

void Coolbar::set_show_handle(bool on) {
  show_handle_ = on;
  layout();
  refresh();
}

void Coolbar::set_bar_style(int style) {
  bar_style_ = style >= 0 && style <= 3 ? style : 1;
  refresh();
}

void Coolbar::set_separator_style(int style) {
  separator_style_ = style == 0 || style == 1 ? style : 0;
  refresh();
}

void Coolbar::set_show_tooltips(bool on) {
  show_tooltips_ = on;
  if (!on) hide_tooltip();
}

void Coolbar::set_use_system_colours(bool on) {
  use_system_colours_ = on;
  take_colours();
  refresh();
}

int Coolbar::button_at(int x, int y) const {
  if (!bar_ || x >= bar_->pixel_width()) return 0;
  int found = 0;
  for (int i = 1; i <= button_count(); ++i) {
    const int left = buttons_[std::size_t(i - 1)].x;
    // Both edges count as inside, matching the frame lines drawn on them. Neighbours without a gap
    // share a column, and the later one wins: with buttons at 12 and 40 and width 28, x = 40 gives
    // 2.
    if (x >= left && x <= left + button_width() && y >= kTopMargin &&
        y <= kTopMargin + button_height()) {
      found = i;
    }
  }
  return found;
}

bool Coolbar::inside(Point p) const {
  return bar_ && p.x >= 0 && p.y >= 0 && p.x < bar_->pixel_width() && p.y < bar_->pixel_height();
}

int Coolbar::draw(std::optional<Point> point, std::optional<bool> pressed) {
  if (!created_) return 0;
  // With neither argument this is a refresh: it always repaints, using the last pointer position
  // and press state.
  bool full = !point && !pressed;
  // A change of system colours is noticed here, on the next event or refresh, and forces a full
  // repaint.
  if (use_system_colours_ && app_.system_colors() != colours_) {
    take_colours();
    full = true;
  }
  const Point p = point.value_or(last_point_);
  const bool down = pressed.value_or(pressed_);
  const int under = button_at(p.x, p.y);
  // A disabled button counts as none, so it gets no frame and cannot be returned as clicked.
  const int hot = under && buttons_[std::size_t(under - 1)].enabled ? under : 0;
  if (buttons_.empty()) return 0;
  if (!full && hot == hot_ && down == pressed_) return hot;
  // Stored before painting, because paint_all and draw_button read the hover and press state from
  // these fields.
  hot_ = hot;
  pressed_ = down;
  paint_all();
  return hot;
}

void Coolbar::paint_all() {
  const Rect box = bar_->bounds();
  // The box is measured in twips and the bar in pixels. Moving only on a difference keeps a resize
  // forwarded to resize_event from moving the box again and again.
  if (box.height != pixels_to_twips(bar_height())) {
    bar_->move({box.left, box.top, box.width, pixels_to_twips(bar_height())});
  }
  Canvas& canvas = bar_->canvas();
  canvas.clear();
  const int width = bar_->pixel_width();
  const int height = bar_height();
  canvas.fill_rect({0, 0, width, height}, colours_.button_face);
  switch (bar_style_) {
    case 1:
      canvas.line(0, 0, width, 0, colours_.button_shadow);
      canvas.line(0, 1, width, 1, colours_.button_highlight);
      canvas.line(0, height - 2, width, height - 2, colours_.button_shadow);
      canvas.line(0, height - 1, width, height - 1, colours_.button_highlight);
      break;
    case 2:
      canvas.line(0, 0, width, 0, colours_.button_highlight);
      canvas.line(0, height - 1, width, height - 1, colours_.button_shadow);
      break;
    case 3:
      canvas.line(0, 0, width, 0, colours_.button_shadow);
      canvas.line(0, height - 1, width, height - 1, colours_.button_highlight);
      break;
    default: break;
  }
  if (show_handle_) {
    const int top = kTopMargin;
    const int bottom = kTopMargin + button_height();
    canvas.line(kHandleLeft, top, kHandleLeft + kHandleWidth, top, colours_.button_highlight);
    canvas.line(kHandleLeft, top, kHandleLeft, bottom, colours_.button_highlight);
    canvas.line(kHandleLeft + kHandleWidth - 1, top, kHandleLeft + kHandleWidth - 1, bottom,
                colours_.button_shadow);
    canvas.line(kHandleLeft, bottom, kHandleLeft + kHandleWidth, bottom, colours_.button_shadow);
  }
  for (int i = 1; i <= button_count(); ++i) draw_button(i);
  for (int first : bars_) {
    if (first < 1 || first > button_count()) continue;
    // The groove sits in the middle of the gap: for a button at 46 the dark line is at 43 and the
    // light one at 44.
    const int x = buttons_[std::size_t(first - 1)].x - kBarGap / 2;
    const int top = kTopMargin;
    const int bottom = separator_style_ == 0 ? kTopMargin + button_height()
                                             : height - (bar_style_ == 0 ? 1 : 2);
    canvas.line(x, top, x, bottom, colours_.button_shadow);
    canvas.line(x + 1, top, x + 1, bottom, colours_.button_highlight);
  }
  // Drawn after all the buttons, because the right line falls on the column where an adjoining
  // button's background begins and would be painted over. Swapping light and dark makes the frame
  // look sunken.
  if (hot_) {
    const Rect r{buttons_[std::size_t(hot_ - 1)].x, kTopMargin, button_width(), button_height()};
    const Rgb light = pressed_ ? colours_.button_shadow : colours_.button_highlight;
    const Rgb dark = pressed_ ? colours_.button_highlight : colours_.button_shadow;
    canvas.line(r.left, r.top, r.right(), r.top, light);
    canvas.line(r.left, r.top, r.left, r.bottom(), light);
    canvas.line(r.left, r.bottom(), r.right(), r.bottom(), dark);
    canvas.line(r.right(), r.top, r.right(), r.bottom(), dark);
  }
  ++redraws_;
  bar_->repaint();
}

void Coolbar::draw_button(int number) {
  const CoolbarButton& b = buttons_[std::size_t(number - 1)];
  Canvas& canvas = bar_->canvas();
  canvas.fill_rect({b.x, kTopMargin, button_width(), button_height()}, colours_.button_face);
  Point shift{0, 0};
  if (number == hot_) shift = pressed_ ? lowered_ : raised_;
  // Disabled wins over hot. The row and button number pick the image: for button 3 under the
  // pointer with 20 by 20 images, the source starts at (40, 20).
  const int row = !b.enabled ? 2 : number == hot_ ? 1 : 0;
  if (strip_) {
    canvas.picture(strip_, {(number - 1) * image_width_, row * image_height_, image_width_, image_height_},
                   b.x + (button_width() - image_width_) / 2 + shift.x, kTopMargin + kImageTop + shift.y,
                   {{colors::kLightGray, colours_.button_face},
                    {colors::kDarkGray, colours_.button_shadow},
                    {colors::kWhite, colours_.button_highlight}});
  }
  if (!show_text_) return;
  const int text_width = app_.metrics().text_width(b.caption, kCaptionFont);
  const int x = b.x + (button_width() - text_width) / 2 + shift.x;
  const int y = kTopMargin + kImageTop + image_height_ + kCaptionGap + shift.y;
  if (b.enabled) {
    canvas.text(x, y, b.caption, kCaptionFont, colours_.button_text);
  } else {
    // The light copy goes first and the dark one over it, one pixel up and left, which leaves a
    // light edge at the lower right.
    canvas.text(x, y, b.caption, kCaptionFont, colours_.button_highlight);
    canvas.text(x - 1, y - 1, b.caption, kCaptionFont, colours_.button_shadow);
  }
}

void Coolbar::mouse_move_event(MouseButton button, int, int x, int y) {
  if (!created_) return;
  const Point p{x, y};
  // A repeated report of the same position is ignored, so it neither restarts the delay nor hides
  // a tooltip already showing.
  if (p == last_point_) return;
  last_point_ = p;
  // Stopping and restarting on each move means the tooltip waits for the pointer to rest, 500 ms
  // with a delay of 1.
  timer_->set_running(false);
  if (!inside(p)) {
    captured_ = false;
  } else {
    captured_ = true;
    if (show_tooltips_) {
      timer_->set_interval(kToolTipDelayUnitMs * tooltip_delay_);
      timer_->set_running(true);
    }
  }
  draw(p, button == MouseButton::left);
  hide_tooltip();
}

void Coolbar::mouse_down_event(MouseButton button, int, int x, int y) {
  if (!created_) return;
  // Runs a move to (-1, -1), which stops the timer, hides the tooltip and clears the hot button.
  // last_point_ stays there, so the next real move is handled even if it reports the place of the
  // press.
  end_hover();
  draw(Point{x, y}, button == MouseButton::left);
}

int Coolbar::mouse_up_event(MouseButton, int, int x, int y) {
  if (!created_) return 0;
  end_hover();
  return draw(Point{x, y}, false);
}

int Coolbar::click_event() {
  if (!created_ || !host_) return 0;
  auto [screen_x, screen_y] = app_.backend() ? app_.backend()->pointer_position() : std::pair{0, 0};
  // Takes the form's position, its frame and the box's offset off the screen position. With the
  // form at 100 pixels, the box at 0 and the pointer at 300, x is 300 - 100 - 4 = 196; y also
  // loses the caption height.
  const int x = screen_x - twips_to_pixels(host_->bounds().left) - kFrameBorder -
                twips_to_pixels(bar_->bounds().left);
  const int y = screen_y - twips_to_pixels(host_->bounds().top) - kFrameBorder - kCaptionHeight -
                twips_to_pixels(bar_->bounds().top);
  return mouse_up_event(MouseButton::left, 0, x, y);
}

void Coolbar::timer_event() {
  if (!created_) return;
  if (tooltip_text().empty()) {
    // Looks up the button whether enabled or not, so disabled buttons show their tooltips too.
    const int under = button_at(last_point_.x, last_point_.y);
    if (under) show_tooltip(buttons_[std::size_t(under - 1)].tooltip);
  }
  // Makes the timer fire once per rest; the next move inside the bar starts it again.
  timer_->set_running(false);
}

void Coolbar::show_tooltip(const std::string& text) {
  const std::string shown = trimmed(text);
  if (shown.empty()) return;
  auto [x, y] = app_.backend() ? app_.backend()->pointer_position() : std::pair{0, 0};
  if (!tooltip_ || !tooltip_->loaded()) tooltip_ = app_.create<ToolTipWindow>();
  tooltip_->set_text(" " + shown + " ", x + tooltip_offset_.x, y + tooltip_offset_.y);
}

void Coolbar::hide_tooltip() {
  // The empty text makes the window unload itself; only then is the reference dropped, and
  // show_tooltip creates a new window next time.
  if (tooltip_ && tooltip_->loaded()) tooltip_->set_text("", 0, 0);
  tooltip_.reset();
}

std::string Coolbar::tooltip_text() const {
  return tooltip_ && tooltip_->visible() ? tooltip_->label.caption() : std::string();
}

Rect Coolbar::tooltip_bounds() const {
  return tooltip_ && tooltip_->visible() ? tooltip_->bounds() : Rect{};
}

ToolTipWindow::ToolTipWindow(Application& app)
    : Form(app, "frmToolTip"), label(add<Label>("lblToolTip")) {
  set_border(BorderStyle::thin);
  set_back_color(kToolTipBack);
  set_control_box(false);
  label.set_transparent(true);
  label.set_font(kToolTipFont);
}

void ToolTipWindow::set_text(const std::string& text, int x, int y) {
  label.set_caption(text);
  // Blank text ends here, before any measuring or moving of the unloaded window.
  if (trimmed(text).empty()) {
    app().unload(*this);
    return;
  }
  const TextMetrics& metrics = app().metrics();
  const int label_width = pixels_to_twips(metrics.text_width(text, label.font()));
  const int label_height = pixels_to_twips(metrics.text_height(label.font()));
  label.move({kToolTipLabelInset, kToolTipLabelInset, label_width, label_height});
  const Rect screen = app().backend() ? app().backend()->screen() : Rect{0, 0, 1024, 768};
  const int width = label_width + kToolTipFrame;
  const int height = label_height + kToolTipFrame;
  int left = pixels_to_twips(x);
  int top = pixels_to_twips(y);
  const int right_edge = pixels_to_twips(screen.right());
  const int bottom_edge = pixels_to_twips(screen.bottom());
  // The right and bottom edges are applied first and zero last, so a window larger than the screen
  // keeps its top left corner visible. With the edge at 15000 twips, a width of 1200 and left at
  // 14500, left becomes 13800.
  if (left + width > right_edge) left = right_edge - width;
  if (top + height > bottom_edge) top = bottom_edge - height;
  left = std::max(left, 0);
  top = std::max(top, 0);
  move({left, top, width, height});
  app().show_inactive(*this);
}

}  // namespace brenvox::forms
