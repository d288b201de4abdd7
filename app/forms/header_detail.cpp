// The header-detail forms' own handlers (see header_detail.h).
#include "app/forms/header_detail.h"

#include <string>

#include "app/records/code_lookups.h"
#include "app/records/data_form.h"
#include "app/records/detail_rows.h"
#include "platform/forms/keys.h"

namespace tavrel::master_data {

namespace {

using brenvox::fendrix::InputField;
using namespace toolbar_item;

// Button 11 as the toolbar has it of its own.
constexpr int kDetailsImage = 19;
constexpr const char* kDetailsTooltip = "Mostra/nascondi dettagli";

}  // namespace

// MasterDataForm::switch_toolbar calls this after apply_toolbar_states, so what is set here on the
// two buttons is what stays.
void apply_detail_buttons(MainWindowBars& bars, FormMoment moment, const HeaderDetail& detail) {
  const bool active = moment == FormMoment::load || moment == FormMoment::activate;
  bars.set_button_image(kLeft, active ? detail.details_image : kDetailsImage);
  bars.set_button_enabled(kLeft, active);
  bars.set_button_tooltip(kLeft, active ? std::string(detail.details_tooltip) : kDetailsTooltip);
  // Leaving, the template turns Duplica off with the toolbar's own tooltip.
  if (!active) return;
  bars.set_button_enabled(kDuplica, true);
  bars.set_button_tooltip(kDuplica, std::string(detail.duplica_tooltip));
}

void wire_detail_events(records::DataForm& form, const HeaderDetail& detail) {
  for (brenvox::forms::Grid* grid : form.Grid1()) {
    // The handlers hold the index by value but the form by reference, so the form must live as
    // long as its grids can raise events.
    const int g = grid->index();
    grid->on_dbl_click = [&form, g] {
      // ReloginFlag is set ahead of EditGridRow and agrees with its third argument: true for the
      // new row here, false for the change on a right click.
      form.state().ReloginFlag = true;
      records::EditGridRow(form, g, true, true);
    };
    grid->on_mouse_down = [&form, g](brenvox::forms::MouseButton button, int, int, int) {
      if (button != brenvox::forms::MouseButton::right) return;
      form.state().ReloginFlag = false;
      records::EditGridRow(form, g, false, true);
    };
  }
  if (detail.editors_look_up) wire_detail_lookups(form);
}

bool open_lookup_table(records::DataForm& form, InputField& field) {
  const std::string& codice = field.codice();
  const auto dot = codice.find('.');
  if (dot == std::string::npos) return false;
  std::string table = codice.substr(0, dot);
  // A codice of "ana__str.stcodic" opens the table "ana__str"; the requester is recorded first, so
  // that a pick has a field to come back to.
  form.state().LookupRequester = &field;
  records::OpenCodeTableForm(form.app(), form.state(), table);
  return true;
}

void wire_detail_lookups(records::DataForm& form) {
  for (InputField* editor : form.Fendrix2()) {
    editor->on_richiesta_dati = [&form, editor](const std::string&, const std::string&) {
      // The flag is tested when the event fires, not at wiring, so lookups can go off and on again
      // without new handlers.
      if (form.state().DetailLookupsOn) records::DecodeField(*editor, form);
    };
    editor->on_dbl_click = [&form, editor] { open_lookup_table(form, *editor); };
  }
}

}  // namespace tavrel::master_data
