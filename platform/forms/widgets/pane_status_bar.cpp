/*
 * Draws a status line into a picture box and shortens texts that are too wide for their pane.
 * draw_text_pic() stores a text and repaints the whole bar; redraw() takes each box from
 * pane_rect() and the fitted text from shown_text(). set_icon() just stores the picture, which
 * appears with the next redraw. Nothing is drawn until a parent is set and create() has run, but
 * texts and icons given earlier are kept and drawn then.
 */
#include "platform/forms/widgets/pane_status_bar.h"

#include "platform/forms/application.h"

namespace brenvox::forms {

namespace {
constexpr std::string_view kEllipsis = "...";
constexpr int kPaneInset = 2;
constexpr int kIconLeft = 3;
constexpr int kIconTop = 4;
// MS Sans Serif, 12 pixels high.
const Font kPaneFont{"MS Sans Serif", 9.0f, false};
}  // namespace

std::string elide_path(std::string_view text, int width,
                       const std::function<int(std::string_view)>& measure) {
  if (measure(text) <= width) return std::string(text);
  auto fits = [&](const std::string& candidate) { return measure(candidate) <= width; };
  auto end_ellipsis = [&](std::string_view whole) {
    // Longer candidates come first, so the first that fits keeps the most text. The last one tried
    // is the bare ellipsis; if that is too wide as well, the result is empty.
    for (std::size_t n = whole.size(); n-- > 0;) {
      std::string candidate = std::string(whole.substr(0, n)) + std::string(kEllipsis);
      if (fits(candidate)) return candidate;
    }
    return std::string();
  };
  const std::size_t separator = text.find_last_of("\\/");
  if (separator == std::string_view::npos) return end_ellipsis(text);
  const std::string_view head = text.substr(0, separator);
  const std::string tail(text.substr(separator));
  // The tail keeps its separator while the head loses one character at a time:
  // "C:\data\report.txt" is tried as "C:\dat...\report.txt", then "C:\da...\report.txt", down to
  // "...\report.txt".
  for (std::size_t n = head.size(); n-- > 0;) {
    std::string candidate = std::string(head.substr(0, n)) + std::string(kEllipsis) + tail;
    if (fits(candidate)) return candidate;
  }
  // Even the bare tail is too wide, or the head was empty, so the end of the tail gives way too:
  // "...\report.tx..." and shorter.
  return end_ellipsis(std::string(kEllipsis) + tail);
}

void PaneStatusBar::create() {
  if (!parent_) return;
  // Set before redraw(), which returns at once while the flag is false.
  created_ = true;
  redraw();
}

void PaneStatusBar::set_icon(int pane, int icon_number) {
  if (pane < 0 || pane >= kStatusPanes) return;
  // An empty IconSource is tested first because calling an empty std::function throws.
  icon_[std::size_t(pane)] = icons_ ? icons_(icon_number) : nullptr;
}

bool PaneStatusBar::has_icon(int pane) const {
  return pane >= 0 && pane < kStatusPanes && icon_[std::size_t(pane)] != nullptr;
}

Rect PaneStatusBar::pane_rect(int pane) const {
  if (!created_ || !parent_) return {};
  const int width = parent_->pixel_width();
  // A parent 150 pixels wide cuts this pane to 150 and leaves pane 1 with width 0; at 500 pixels
  // pane 1 gets 300.
  if (pane == 0) return {0, 0, std::min(kFirstPaneEnd, width), kStatusBarHeight};
  if (pane == 1) return {kFirstPaneEnd, 0, std::max(0, width - kFirstPaneEnd), kStatusBarHeight};
  return {};
}

std::string PaneStatusBar::shown_text(int pane) const {
  const Rect box = pane_rect(pane);
  // Also guards the lines below: a positive width means that the parent is set and the index is 0
  // or 1.
  if (box.width <= 0) return {};
  const TextMetrics& metrics = parent_->form().app().metrics();
  return elide_path(text_[std::size_t(pane)], box.width - kPaneInset,
                    [&](std::string_view s) { return metrics.text_width(s, kPaneFont); });
}

void PaneStatusBar::draw_text_pic(int pane, std::string text) {
  if (pane < 0 || pane >= kStatusPanes) return;
  text_[std::size_t(pane)] = std::move(text);
  redraw();
}

void PaneStatusBar::redraw() {
  if (!created_ || !parent_) return;
  Canvas& canvas = parent_->canvas();
  canvas.clear();
  const SystemColors system = parent_->form().app().system_colors();
  const TextMetrics& metrics = parent_->form().app().metrics();
  for (int pane = 0; pane < kStatusPanes; ++pane) {
    const Rect box = pane_rect(pane);
    // Pane 2 can hold a text and an icon but has an empty box, so it is skipped here.
    if (box.width <= 0) continue;
    canvas.fill_rect({box.left + kPaneInset, box.top + kPaneInset, box.width - 2 * kPaneInset,
                      box.height - 2 * kPaneInset},
                     system.button_face);
    // Centres the line: a text height of 12 in the 25 pixel bar gives (25 - 12) / 2 = 6.
    const int text_top = box.top + (box.height - metrics.text_height(kPaneFont)) / 2;
    canvas.text(box.left, text_top, shown_text(pane), kPaneFont, colors::kBlack);
    if (const auto& icon = icon_[std::size_t(pane)]) {
      canvas.picture(icon, {0, 0, icon->width(), icon->height()}, box.left + kIconLeft, kIconTop);
    }
  }
  parent_->repaint();
}

}  // namespace brenvox::forms
