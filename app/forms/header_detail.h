// What the header-detail master forms (arrears rules, tariff categories) add
// to the template: toolbar button 11, which shows and hides the detail grid,
// and Duplica carry the form's own pictures and tooltips while it is active
// and the toolbar's own when it deactivates or closes; a double-click on the
// grid starts a new detail row and a right click a change of the current
// one; where the detail editors look codes up, a changed editor decodes its
// code (never while the grids are being filled) and a double-click opens
// the code table of its lookup, whose pick comes back into the editor.
#pragma once

#include "app/forms/master_form_table.h"
#include "app/forms/toolbar_states.h"

namespace brenvox::fendrix {
class InputField;
}
namespace tavrel::records {
class DataForm;
}

namespace tavrel::master_data {

void apply_detail_buttons(MainWindowBars& bars, FormMoment moment, const HeaderDetail& detail);

// Wires the grids' and the detail editors' events of `form`.
void wire_detail_events(records::DataForm& form, const HeaderDetail& detail);

// A field with a lookup asks for a code of its lookup's table, picked on the
// code-table form, and becomes the LookupRequester; false for a field
// without a lookup, which asks for nothing.
bool open_lookup_table(records::DataForm& form, brenvox::fendrix::InputField& field);
// The detail editors of `form` decode a changed code (never while the grids
// are being filled) and open their lookup's code table on a double-click.
void wire_detail_lookups(records::DataForm& form);

}  // namespace tavrel::master_data
