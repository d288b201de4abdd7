// The customer form's field events (see customer_fields.h).
#include "app/customers/customer_fields.h"

#include <array>
#include <memory>
#include <string>

#include "app/customers/bill_viewer.h"
#include "app/customers/customer_form.h"
#include "app/customers/customer_indexes.h"
#include "app/customers/customer_main_toolbar.h"
#include "app/forms/header_detail.h"
#include "app/records/code_lookups.h"
#include "app/records/record_messages.h"
#include "controls/common/number_pattern.h"
#include "platform/forms/choice_buttons.h"

namespace tavrel::customers {

namespace {

namespace ui = brenvox::forms;
using brenvox::controls::FormValue;
using brenvox::fendrix::InputField;

// The charges, their VAT rates and the impiva labels each run through three consecutive indexes,
// so one offset k from 0 to 2 picks the matching charge, rate and label in recompute_charges.
constexpr int kCharges = 3;
constexpr const char* kAmountPattern = "###,###,##0.00";
constexpr const char* kCancelled = "D";
constexpr const char* kClosingReadingReminder = "Inserire la lettura di chiusura per l'utente";

constexpr ui::Rgb kChosenOption{128, 128, 255};
constexpr ui::Rgb kOtherOption{192, 192, 192};

// One row of the view table: which of the four frames are visible while the view is chosen.
struct ViewFrames {
  AddressView view;
  bool legal_representative;  // Frame1
  bool cadastral_data;        // Frame2
  bool billing_address;       // Frame3
  bool credit_and_contract;   // Frame4
};

// Frame4 accompanies both the billing address and the cadastral data and gives way only to the
// legal representative. The option buttons are wired from this table too, so a view added here
// needs its own Option button on the form.
constexpr std::array kViews = {
    ViewFrames{AddressView::billing_address, false, false, true, true},
    ViewFrames{AddressView::cadastral_data, false, true, false, true},
    ViewFrames{AddressView::legal_representative, true, false, false, false},
};

// A value that does not convert to a number counts as 0, so an empty charge or rate adds nothing
// to the totals.
double value_of(const InputField& field) { return brenvox::controls::to_number(field.valore()).value_or(0); }

// Trailing blanks do not count: "D  " compares equal to "D". For a text of blanks only, the search
// finds nothing and its result plus one wraps to 0, so the whole text is erased.
std::string status_of(const InputField& field) {
  std::string text = brenvox::controls::display_text(field.valore());
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void show_amount(CustomerForm& form, std::string_view label, int index, double amount) {
  form.get<ui::Label>(label, index).set_caption(brenvox::controls::format_number(amount, kAmountPattern));
}

// The enum value is the number in the button's name: cadastral_data, 2, is "Option2". Renumbering
// AddressView would therefore pick other buttons.
ui::OptionButton& option_button(CustomerForm& form, AddressView view) {
  return form.get<ui::OptionButton>("Option" + std::to_string(int(view)));
}

// An empty customer code becomes the next free one.
void propose_next_code(CustomerForm& form, InputField& code) {
  // A code already typed is kept; a null value is left alone as well.
  if (code.valore().is_null() || !brenvox::controls::is_blank_value(code.valore())) return;
  // A proposal that is no number becomes 0, and then the focus is not moved on to the full name.
  const double next = brenvox::controls::to_number(records::NextCode(form.state(), code.nome())).value_or(0);
  code.set_valore(FormValue::real(next));
  if (next > 0) form.Fendrix1(customer_field::kFullName).set_focus();
}

// The mode goes into the shared state before the viewer is made from it. Here the viewer's field 0
// takes the customer id, while open_bill_viewer in customer_grids.cpp puts a bill id in the same
// field.
void open_customer_movements(CustomerForm& form) {
  records::ModuleState& state = form.state();
  state.BolletteMode = bollette_mode::kCustomerMovements;
  const std::shared_ptr<BillViewer> viewer = make_bill_viewer(form.app(), state, form.services());
  viewer->set_caption(kMovementsCaption);
  viewer->Sincro = true;
  viewer->Fendrix1(0).set_valore(form.Fendrix1(customer_field::kCustomerId).valore());
}

// Two fields have an action of their own; of the rest, only those whose codice contains a dot open
// a code table, and a double-click on another does nothing.
void double_click(CustomerForm& form, InputField& master) {
  switch (master.index()) {
    case customer_field::kCode:
      return propose_next_code(form, master);
    case customer_field::kCredit:
      return open_customer_movements(form);
    default:
      // Coming back, the form's activation gives this field the focus again.
      if (master.codice().find('.') == std::string::npos) return;
      // Stored before the table opens; CustomerForm::on_activate reads it and sets it back to 0.
      form.state().LookupRequesterIndex = std::int16_t(master.index());
      master_data::open_lookup_table(form, master);
  }
}

// The handlers hold references to the form and the field, so they must not outlive them. The
// status text is held by shared pointer because it has to survive after the wiring has returned.
void wire_master_field(CustomerForm& form, InputField& master, std::shared_ptr<std::string> status_on_focus) {
  const int index = master.index();
  master.on_got_focus = [&form, &master, status_on_focus] {
    form.services().bars.set_help_line(master.tooltip());
    if (master.index() == customer_field::kStatus) *status_on_focus = status_of(master);
  };
  // Leaving any field of the charge block, whether a charge, a rate or another index in between,
  // recalculates everything.
  if (index >= customer_field::kFirstCharge && index <= customer_field::kLastChargeVat) {
    master.on_lost_focus = [&form] { form.Ricalcola(); };
  } else if (index == customer_field::kStatus) {
    // Only a change to "D" made during this visit to the field brings up the reminder: from "A" to
    // "D" it is shown, while a status that was already "D" on entry stays silent.
    master.on_lost_focus = [&form, &master, status_on_focus] {
      if (status_of(master) == kCancelled && *status_on_focus != kCancelled)
        records::tell(form.app(), kClosingReadingReminder);
    };
  }
  master.on_dbl_click = [&form, &master] { double_click(form, master); };
}

}  // namespace

void wire_customer_fields(CustomerForm& form) {
  // The status field's value from its GotFocus to its LostFocus.
  auto status_on_focus = std::make_shared<std::string>();
  for (InputField* master : form.Fendrix1()) wire_master_field(form, *master, status_on_focus);
  master_data::wire_detail_lookups(form);
  for (const ViewFrames& frames : kViews) {
    option_button(form, frames.view).on_click = [&form, view = frames.view] { show_address_view(form, view); };
  }
  if (ui::RichTextBox* notes = form.RichTextBox1()) {
    // A click closes the alarm notes and gives the commands back.
    notes->on_click = [&form, notes] {
      notes->set_visible(false);
      notes->set_text("");
      enable_customer_commands(form.services().bars);
    };
  }
}

// Rates are percentages. Charges of 200 at 10, 50 at 22 and an empty third give VAT of 20, 11 and
// 0, then totals of 250, 31 and 281. The sums use the full values; the two-decimal pattern is
// applied only for display.
void recompute_charges(CustomerForm& form) {
  double charges = 0;
  double vat = 0;
  for (int k = 0; k < kCharges; ++k) {
    const double charge = value_of(form.Fendrix1(customer_field::kFirstCharge + k));
    const double charge_vat = charge * value_of(form.Fendrix1(customer_field::kFirstVatRate + k)) / 100;
    show_amount(form, "impiva", k, charge_vat);
    charges += charge;
    vat += charge_vat;
  }
  show_amount(form, "totaimp", ui::kNoIndex, charges);
  show_amount(form, "totaiva", ui::kNoIndex, vat);
  show_amount(form, "totagen", ui::kNoIndex, charges + vat);
}

void show_address_view(CustomerForm& form, AddressView view) {
  // The loop goes through all the views even after a match, because the buttons not chosen must
  // get their plain colour back.
  for (const ViewFrames& frames : kViews) {
    option_button(form, frames.view).set_back_color(frames.view == view ? kChosenOption : kOtherOption);
    if (frames.view != view) continue;
    form.get<ui::Frame>("Frame1").set_visible(frames.legal_representative);
    form.get<ui::Frame>("Frame2").set_visible(frames.cadastral_data);
    form.get<ui::Frame>("Frame3").set_visible(frames.billing_address);
    form.get<ui::Frame>("Frame4").set_visible(frames.credit_and_contract);
  }
  // Needed for the call from CustomerForm::on_load, where no click has chosen the button.
  option_button(form, view).set_value(true);
}

}  // namespace tavrel::customers
