// A status bar of two panes drawn into a picture box: the first pane ends
// 200 pixels from the left, the second takes the rest. Each pane shows a
// small icon at its left and one line of text, shortened with an ellipsis
// in the manner of a path when it does not fit.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/forms/control.h"

namespace brenvox::forms {

class Application;

inline constexpr int kStatusBarHeight = 25;
inline constexpr int kFirstPaneEnd = 200;
inline constexpr int kStatusPanes = 3;

// The text shortened to fit `width` pixels: with a "\" or "/" the part after
// the last one is kept and the ellipsis replaces the end of what comes
// before it; without one the end of the text gives way to the ellipsis.
std::string elide_path(std::string_view text, int width,
                       const std::function<int(std::string_view)>& measure);

class PaneStatusBar {
 public:
  // Looks up a program icon by number; nullptr when there is none.
  using IconSource = std::function<std::shared_ptr<const Picture>(int number)>;

  explicit PaneStatusBar(IconSource icons) : icons_(std::move(icons)) {}

  void set_parent(PictureBox& parent) { parent_ = &parent; }
  PictureBox* parent() const { return parent_; }
  void create();
  bool created() const { return created_; }
  // Pane 0 to 2; an unknown pane or icon leaves the pane without icon.
  void set_icon(int pane, int icon_number);
  bool has_icon(int pane) const;
  // Draws the pane's icon and text.
  void draw_text_pic(int pane, std::string text);
  // The pane's box in pixels; empty for a pane the bar does not have.
  Rect pane_rect(int pane) const;
  // The text as drawn, after shortening.
  std::string shown_text(int pane) const;

 private:
  void redraw();
  IconSource icons_;
  PictureBox* parent_ = nullptr;
  bool created_ = false;
  std::array<std::shared_ptr<const Picture>, kStatusPanes> icon_{};
  std::array<std::string, kStatusPanes> text_{};
};

}  // namespace brenvox::forms
