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

namespace tavrel::records {
class DataForm;
}

namespace tavrel::forms {

void apply_detail_buttons(MainWindowBars& bars, FormMoment moment, const HeaderDetail& detail);

// Wires the grids' and the detail editors' events of `form`.
void wire_detail_events(records::DataForm& form, const HeaderDetail& detail);

}  // namespace tavrel::forms
