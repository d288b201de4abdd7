// The registry entries of the platform's own controls.
#include "platform/forms/qt/views/standard_views.h"

namespace brenvox::forms {

// Pairs each control kind with the function that builds its view. All the factories share one
// signature, so swapping two of them still compiles; make_tab_strip_view, for one, would then
// static_cast the control of another kind to TabStrip with no check.
void add_standard_views(ControlViews& views) {
  views.add(ControlKind::text_box, make_text_box_view);
  views.add(ControlKind::rich_text_box, make_rich_text_box_view);
  views.add(ControlKind::command_button, make_button_view);
  views.add(ControlKind::check_box, make_check_box_view);
  views.add(ControlKind::option_button, make_option_button_view);
  views.add(ControlKind::tab_strip, make_tab_strip_view);
  views.add(ControlKind::list_box, make_list_view);
  views.add(ControlKind::grid, make_grid_view);
  views.add(ControlKind::label, make_label_view);
  views.add(ControlKind::frame, make_frame_view);
  views.add(ControlKind::shape, make_shape_view);
  views.add(ControlKind::picture_box, make_picture_view);
  views.add(ControlKind::scroll_bar, make_scroll_bar_view);
  views.add(ControlKind::toolbar, make_toolbar_view);
  views.add(ControlKind::status_bar, make_status_bar_view);
}

}  // namespace brenvox::forms
