// What a person cannot see whole on a window: shown controls that the
// window's edge (or their frame's) cuts, and shown controls of one
// container that lie on each other (a label by the width of its text, in
// the headless program's even-width letters). Lines and shapes are drawing, not
// controls a person reads or uses, and are left out.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/forms/canvas.h"
#include "platform/forms/control.h"
#include "platform/forms/form.h"

namespace tavrel::master_data::testing {

// A window's frame around its client area, in twips: the borders and the
// caption of a sizable child window.
inline constexpr int kFrameWidth = 120;
inline constexpr int kFrameHeight = 405;

// Borders that share a pixel line are no overlap: designs place neighbours so.
inline constexpr int kOnePixel = 15;

inline std::string control_name(const brenvox::forms::Control& control) {
  return control.index() == brenvox::forms::kNoIndex ? control.name()
                                                     : control.name() + "(" + std::to_string(control.index()) + ")";
}

inline bool shown(const brenvox::forms::Control& control) {
  for (const brenvox::forms::Control* c = &control; c; c = c->container()) {
    if (!c->visible()) return false;
  }
  return control.kind() != brenvox::forms::ControlKind::shape && control.kind() != brenvox::forms::ControlKind::timer &&
         control.bounds().width > 0 && control.bounds().height > 0;
}

// What a person sees of a control: a label without a border shows its
// text only, from its left edge; the rest of its box is see-through.
inline brenvox::forms::Rect seen_box(const brenvox::forms::Control& control) {
  brenvox::forms::Rect box = control.bounds();
  const auto* label = dynamic_cast<const brenvox::forms::Label*>(&control);
  if (label && !label->border() && label->alignment() == brenvox::forms::Alignment::left &&
      label->caption().find('\n') == std::string::npos) {
    const int text = brenvox::forms::FixedTextMetrics().text_width(label->caption(), label->font()) * kOnePixel;
    box.width = std::min(box.width, text);
  }
  return box;
}

inline bool overlap(const brenvox::forms::Rect& a, const brenvox::forms::Rect& b) {
  return a.left + kOnePixel < b.right() && b.left + kOnePixel < a.right() && a.top + kOnePixel < b.bottom() &&
         b.top + kOnePixel < a.bottom();
}

// `client_width` and `client_height` are the window's client area.
inline std::vector<std::string> layout_faults(const brenvox::forms::Form& form, int client_width, int client_height) {
  std::vector<std::string> faults;
  std::vector<const brenvox::forms::Control*> seen;
  for (const auto& owned : form.controls()) {
    const brenvox::forms::Control& control = *owned;
    if (!shown(control)) continue;
    const brenvox::forms::Rect b = seen_box(control);
    const brenvox::forms::Control* container = control.container();
    const int width = container ? container->bounds().width : client_width;
    const int height = container ? container->bounds().height : client_height;
    if (b.left < 0 || b.top < 0 || b.right() > width || b.bottom() > height) {
      faults.push_back(form.name() + " " + control_name(control) + " cut by " +
                       (container ? control_name(*container) : std::string("the window")) + " at " +
                       std::to_string(b.right()) + ", " + std::to_string(b.bottom()) + " of " + std::to_string(width) +
                       ", " + std::to_string(height));
    }
    for (const brenvox::forms::Control* other : seen) {
      if (other->container() == container && overlap(seen_box(*other), b)) {
        const brenvox::forms::Rect a = seen_box(*other);
        faults.push_back(form.name() + " " + control_name(*other) + " and " + control_name(control) + " overlap by " +
                         std::to_string(std::min(a.right(), b.right()) - std::max(a.left, b.left)) + " x " +
                         std::to_string(std::min(a.bottom(), b.bottom()) - std::max(a.top, b.top)));
      }
    }
    seen.push_back(&control);
  }
  return faults;
}

}  // namespace tavrel::master_data::testing
