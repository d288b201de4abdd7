// What the Application needs of the screen it runs on: the headless driver
// and the Qt backend each implement it.
#pragma once

#include "platform/forms/canvas.h"
#include "platform/forms/geometry.h"

namespace brenvox::forms {

class Form;
class MenuItem;

class Backend {
 public:
  virtual ~Backend() = default;
  // Runs events until the modal form is hidden or unloaded, or the program ends.
  virtual void run_modal(Form& form) = 0;
  // A form was loaded, shown, hidden, activated or unloaded.
  virtual void form_state_changed(Form& form) = 0;
  // Shows a menu's items at the pointer; a choice arrives as click_menu.
  virtual void popup_menu(MenuItem& menu) = 0;
  // Brings the screen up to date inside a handler that blocks (a yield).
  virtual void refresh() = 0;
  // The program ends: leave the event loop.
  virtual void quit() = 0;
  // Another thread posted an event: run the posted events soon on the
  // user-interface thread. Called from that other thread.
  virtual void wake() {}
  virtual const TextMetrics& metrics() const = 0;
  virtual SystemColors system_colors() const = 0;
  // Screen size and pointer position in pixels.
  virtual Rect screen() const = 0;
  virtual std::pair<int, int> pointer_position() const = 0;
};

}  // namespace brenvox::forms
