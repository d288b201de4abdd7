// The query control's dialogs on the forms platform: the two-page property
// sheet bound to the control's properties (loaded when it opens, written
// back by OK and Applica), which serves as the login dialog, and the about
// box. Both are program modal; their layouts are the .form files beside.
#pragma once

#include "platform/forms/control.h"
#include "platform/forms/form_definition.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/text_box.h"

namespace brenvox::corvinde {

class QueryControl;

class PropertySheet : public forms::DefinedForm {
 public:
  PropertySheet(forms::Application& app, QueryControl& control);

  forms::TabStrip& pages;  // "Connessione", "Messaggi"
  forms::TextBox& host;
  forms::TextBox& user;
  forms::TextBox& password;
  forms::TextBox& file_name;
  forms::TextBox& dal_text;
  forms::TextBox& connect_string;
  forms::TextBox& network;
  forms::TextBox& error;
  forms::TextBox& columns;

  // The control's properties into the fields, and back.
  void load_from_control();
  void apply_to_control();

 private:
  QueryControl& control_;
};

class AboutBox : public forms::DefinedForm {
 public:
  explicit AboutBox(forms::Application& app);
};

// Shows the sheet modally over the program's windows and returns when it
// closes, however it was closed.
void show_property_sheet(forms::Application& app, QueryControl& control);
void show_about_box(forms::Application& app);

}  // namespace brenvox::corvinde
