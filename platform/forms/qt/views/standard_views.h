// The factories of the views of the platform's own controls, one file each
// (or one file for the controls that only show something).
#pragma once

#include <memory>

#include "platform/forms/qt/control_view.h"

namespace brenvox::forms {

// These factories share one signature so that add_standard_views can register each as a plain
// function. The control must be of the kind that the factory is registered for: the factories of
// the text box, the rich text box and the tab strip cast it to their model class unchecked. Those
// views keep a reference to the control, so it must outlive them, while their widget is made as a
// child of parent.
std::unique_ptr<ControlView> make_text_box_view(Control& control, QWidget* parent, QtBackend& backend);
// This view's widget is read-only, so text flows from the model to the widget only and clicks flow
// back.
std::unique_ptr<ControlView> make_rich_text_box_view(Control& control, QWidget* parent, QtBackend& backend);
std::unique_ptr<ControlView> make_button_view(Control& control, QWidget* parent, QtBackend& backend);
std::unique_ptr<ControlView> make_check_box_view(Control& control, QWidget* parent, QtBackend& backend);
std::unique_ptr<ControlView> make_option_button_view(Control& control, QWidget* parent, QtBackend& backend);
std::unique_ptr<ControlView> make_tab_strip_view(Control& control, QWidget* parent, QtBackend& backend);
std::unique_ptr<ControlView> make_list_view(Control& control, QWidget* parent, QtBackend& backend);
std::unique_ptr<ControlView> make_grid_view(Control& control, QWidget* parent, QtBackend& backend);
std::unique_ptr<ControlView> make_label_view(Control& control, QWidget* parent, QtBackend& backend);
std::unique_ptr<ControlView> make_frame_view(Control& control, QWidget* parent, QtBackend& backend);
std::unique_ptr<ControlView> make_shape_view(Control& control, QWidget* parent, QtBackend& backend);
std::unique_ptr<ControlView> make_picture_view(Control& control, QWidget* parent, QtBackend& backend);
std::unique_ptr<ControlView> make_scroll_bar_view(Control& control, QWidget* parent, QtBackend& backend);
std::unique_ptr<ControlView> make_toolbar_view(Control& control, QWidget* parent, QtBackend& backend);
std::unique_ptr<ControlView> make_status_bar_view(Control& control, QWidget* parent, QtBackend& backend);

}  // namespace brenvox::forms
