// The query control's property sheet and about box (see control_dialogs.h).
#include "controls/querycontrol/control_dialogs.h"

#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"
#include "platform/forms/shipped_form.h"

// Generated at build time from the .form files, NUL included.
namespace brenvox::corvinde {
// Builds the two dialogs from form definitions linked in as byte arrays and moves values between
// the sheet and the control. The sheet's constructor binds its fields, spreads them over two tabs,
// wires the buttons and loads the properties; edits reach the control only through
// apply_to_control. Buttons merely hide a form, and the show functions unload it once show_modal
// has returned.
extern const unsigned char kForm_property_sheet[];
extern const std::size_t kForm_property_sheet_size;
extern const unsigned char kForm_about_box[];
extern const std::size_t kForm_about_box_size;
}  // namespace brenvox::corvinde

namespace brenvox::corvinde {

namespace {

using namespace brenvox::forms;

constexpr char kPasswordChar = '*';

}  // namespace

// The base makes the form's controls first, so that get can bind the members by name; the tab
// strip is added in code.
PropertySheet::PropertySheet(Application& app, QueryControl& control)
    : DefinedForm(app, shipped_definition({"property_sheet.form", kForm_property_sheet, kForm_property_sheet_size})),
      pages(add<TabStrip>("SSTab1")),
      host(get<TextBox>("txtHost")),
      user(get<TextBox>("txtUtente")),
      password(get<TextBox>("txtPassWord")),
      file_name(get<TextBox>("txtNomeFile")),
      dal_text(get<TextBox>("txtTestoDal")),
      connect_string(get<TextBox>("txtStringaConnessione")),
      network(get<TextBox>("txtNetwork")),
      error(get<TextBox>("txtErrore")),
      columns(get<TextBox>("txtColonne")),
      control_(control) {
  pages.move({120, 120, 5940, 3600});
  const int connection = pages.add_tab("Connessione");
  const int messages = pages.add_tab("Messaggi");
  // The result of find is dereferenced at once, so each name listed must exist in the form.
  for (const char* name : {"lblHost", "txtHost", "lblUtente", "txtUtente", "lblPassWord", "txtPassWord"}) {
    pages.place(*find(name), connection);
  }
  for (const char* name : {"lblNomeFile", "txtNomeFile", "lblTestoDal", "txtTestoDal", "lblStringaConnessione",
                           "txtStringaConnessione", "lblNetwork", "txtNetwork", "lblErrore", "txtErrore",
                           "lblColonne", "txtColonne"}) {
    pages.place(*find(name), messages);
  }
  password.set_password_char(kPasswordChar);
  // Written as this->app() because the constructor's parameter app hides the member function and
  // is not captured.
  get<CommandButton>("cmdOK").on_click = [this] {
    apply_to_control();
    this->app().hide(*this);
  };
  // Drops only the edits made since the last Applica; values already applied stay in the control.
  get<CommandButton>("cmdAnnulla").on_click = [this] { this->app().hide(*this); };
  get<CommandButton>("cmdApplica").on_click = [this] { apply_to_control(); };
  load_from_control();
}

void PropertySheet::load_from_control() {
  host.set_text(control_.Host);
  user.set_text(control_.User);
  password.set_text(control_.Passwd);
  file_name.set_text(control_.nomefile);
  dal_text.set_text(control_.TestoDal);
  connect_string.set_text(control_.ConnStr);
  error.set_text(control_.errore);
  columns.set_text(control_.CoLista);
}

// A file name set here wins over the DAL text, since send_text uses TestoDal only when nomefile is
// empty. Login fields changed while connected wait for the next login, because Connessione returns
// early until Disconnessione succeeds.
void PropertySheet::apply_to_control() {
  control_.Host = host.text();
  control_.User = user.text();
  control_.Passwd = password.text();
  control_.nomefile = file_name.text();
  control_.TestoDal = dal_text.text();
  control_.ConnStr = connect_string.text();
  control_.CoLista = columns.text();
}

AboutBox::AboutBox(Application& app)
    : DefinedForm(app, shipped_definition({"about_box.form", kForm_about_box, kForm_about_box_size})) {
  get<CommandButton>("cmdOK").on_click = [this] { this->app().hide(*this); };
}

// Reports nothing about how the sheet closed: Connessione goes on to init with whatever the
// control then holds.
void show_property_sheet(Application& app, QueryControl& control) {
  auto sheet = app.create<PropertySheet>(control);
  app.show_modal(*sheet);
  app.unload(*sheet);
}

void show_about_box(Application& app) {
  auto box = app.create<AboutBox>();
  app.show_modal(*box);
  app.unload(*box);
}

}  // namespace brenvox::corvinde
