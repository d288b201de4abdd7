// The form model: a window with its controls, its menu, its painting surface
// and its life cycle (load, activate, deactivate, query-unload with the
// reason, unload). Program forms derive from Form, create their controls in
// the constructor (controls exist before Load) and override the events they
// handle. The Application drives the life cycle; a form only asks it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/canvas.h"
#include "platform/forms/control.h"
#include "platform/forms/menu.h"

namespace brenvox::forms {

class Application;
class CommandButton;

enum class FormKind { top_level, mdi_main, mdi_child };
enum class WindowState { normal, minimized, maximized };
enum class BorderStyle { none, fixed_single, sizable, fixed_dialog, fixed_tool_window, thin };
enum class UnloadReason { user, code, main_window_closing, program_ending };
enum class FormState { created, loaded, unloaded };

class Form {
 public:
  Form(Application& app, std::string name, FormKind kind = FormKind::top_level);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  Application& app() const { return app_; }
  const std::string& name() const { return name_; }
  FormKind kind() const { return kind_; }
  FormState state() const { return state_; }
  bool loaded() const { return state_ == FormState::loaded; }
  bool visible() const { return visible_; }

  // Builds a control of the form; an index makes it a member of an array.
  // Further arguments go to the control's constructor.
  template <class T, class... Args>
  T& add(std::string name, int index = kNoIndex, Args&&... args) {
    auto control = std::make_unique<T>(*this, std::move(name), index, std::forward<Args>(args)...);
    T& ref = *control;
    adopt(std::move(control));
    return ref;
  }
  Control* find(std::string_view name, int index = kNoIndex) const;
  template <class T>
  T& get(std::string_view name, int index = kNoIndex) const {
    return dynamic_cast<T&>(*find_or_throw(name, index));
  }
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  // Members of a control array, by index.
  std::vector<Control*> array(std::string_view name) const;

  const std::string& caption() const { return caption_; }
  void set_caption(std::string caption);
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  Rgb back_color() const { return back_color_; }
  void set_back_color(Rgb color) { back_color_ = color; changed(); }
  // Outer size and place, twips.
  const Rect& bounds() const { return bounds_; }
  void move(Rect bounds);
  WindowState window_state() const { return window_state_; }
  void set_window_state(WindowState state);
  BorderStyle border() const { return border_; }
  void set_border(BorderStyle border) { border_ = border; }
  bool control_box() const { return control_box_; }
  void set_control_box(bool on) { control_box_ = on; changed(); }
  bool min_button() const { return min_button_; }
  void set_min_button(bool on) { min_button_ = on; changed(); }
  bool max_button() const { return max_button_; }
  void set_max_button(bool on) { max_button_ = on; changed(); }
  bool sizable() const { return sizable_; }
  void set_sizable(bool on) { sizable_ = on; changed(); }
  bool centered() const { return centered_; }
  void set_centered(bool on) { centered_ = on; }
  bool topmost() const { return topmost_; }
  void set_topmost(bool on) { topmost_ = on; changed(); }
  bool show_in_taskbar() const { return show_in_taskbar_; }
  void set_show_in_taskbar(bool on) { show_in_taskbar_ = on; changed(); }

  MenuItem& menu() { return menu_; }
  Canvas& canvas() { return canvas_; }

  // Focus and tab order.
  Control* focused() const { return focused_; }
  const std::vector<Control*>& tab_order() const { return tab_order_; }
  int tab_index_of(const Control& control) const;
  void set_tab_index(Control& control, int place);
  // The next (or previous) control that Tab reaches from `from`.
  Control* next_in_tab_order(Control* from, bool backwards) const;
  CommandButton* default_button() const;
  // The z-order a control brought to the front takes.
  int next_z_order() { return ++top_z_order_; }
  CommandButton* cancel_button() const;

  // Shortcuts to the application, for the form's own code.
  void show();
  void hide();
  bool unload();

  // Set by the backend that shows the form.
  std::function<void()> observer;
  // Counts the changes of the window itself (not its controls).
  std::uint64_t revision() const { return revision_; }

 protected:
  // The events; the defaults do nothing.
  virtual void on_load() {}
  virtual void on_activate() {}
  virtual void on_deactivate() {}
  virtual void on_query_unload(bool& /*cancel*/, UnloadReason) {}
  virtual void on_unload(bool& /*cancel*/) {}
  virtual void on_resize() {}
  virtual void on_paint() {}
  virtual void on_mouse_move(MouseButton, int /*shift*/, int /*x*/, int /*y*/) {}

 private:
  friend class Application;
  friend class Control;
  void adopt(std::unique_ptr<Control> control);
  Control* find_or_throw(std::string_view name, int index) const;
  void changed();

  Application& app_;
  std::string name_;
  FormKind kind_;
  FormState state_ = FormState::created;
  std::uint64_t revision_ = 0;
  bool visible_ = false;
  bool activate_delivered_ = false;  // a Deactivate answers only a delivered Activate
  std::string caption_;
  std::string tag_;
  Rgb back_color_ = colors::kLightGray;
  Rect bounds_{0, 0, 4800, 3600};
  WindowState window_state_ = WindowState::normal;
  BorderStyle border_ = BorderStyle::sizable;
  bool control_box_ = true;
  bool min_button_ = true;
  bool max_button_ = true;
  bool sizable_ = true;
  bool centered_ = false;
  bool topmost_ = false;
  bool show_in_taskbar_ = true;
  MenuItem menu_{"", ""};
  Canvas canvas_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<Control*> tab_order_;
  Control* focused_ = nullptr;
  int top_z_order_ = 0;
};

}  // namespace brenvox::forms
