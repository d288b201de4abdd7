// The cash-desk mask (see cash_desk.h).
#include "app/customers/cash_desk.h"

#include <string>

#include "app/customers/cash_desk_opening.h"
#include "app/customers/cash_desk_registration.h"
#include "app/customers/customer_indexes.h"
#include "app/customers/shipped_forms.h"
#include "app/forms/header_detail.h"
#include "app/printing/print_formats.h"
#include "app/records/code_lookups.h"
#include "app/records/open_form.h"
#include "app/records/record_messages.h"
#include "platform/forms/application.h"
#include "platform/forms/choice_buttons.h"
#include "platform/forms/list_box.h"
#include "platform/forms/shipped_form.h"

namespace tavrel::customers {

namespace {

namespace field = cash_desk_field;
using brenvox::controls::FormValue;
using brenvox::controls::Decimal;
using tavrel::master_data::toolbar_item::kPrint;

// The toolbar picture that show_print_key puts on the Print key for as long as this mask drives
// it.
constexpr int kPrintImage = 26;
constexpr const char* kPrintTooltip = "Registra il movimento contabile";
constexpr int kListWidth = 13755;
constexpr int kListHeight = 10605;
constexpr int kEditable = 0;
constexpr int kReadOnly = 100;
constexpr int kSelectedTotalLabel = 3;
// What a bill must still owe to be listed; less is rounding left over.
constexpr Decimal kLeastDue{2, 3};

// Accented letters are written as single Latin-1 bytes, so the text does not depend on the
// encoding of the source file. A hex escape swallows every hex digit that follows, so a letter
// from a to f right after one would need the literal split in two.
constexpr const char* kReservedReason = " poich\xE8 \xE8 riservata agli incassi automatici da Bancoposta";
constexpr const char* kReceiptAboveDue =
    "Con questa causale, se si rilascia ricevuta, l'importo incassato non pu\xF2 essere maggiore dell'importo da "
    "incassare";

// The reason's payment flags that allow multiple collection.
bool allows_multiple(const std::string& flag) { return flag == "P" || flag == "C" || flag == "B"; }

Decimal amount_of(const brenvox::fendrix::InputField& f) { return brenvox::controls::decimal_of(f.valore()); }

}  // namespace

// Finds the named controls once and keeps plain pointers to them. The handlers capture this mask
// and, for the fields, the field pointer, so both must live as long as the events can fire.
CashDesk::CashDesk(brenvox::forms::Application& app, records::ModuleState& state, CustomerServices& services)
    : DataForm(app, shipped_form("MaskCont"), state), services_(services) {
  multi_collection_ = &get<brenvox::forms::CommandButton>("Command1");
  list_header_ = &get<brenvox::forms::Label>("Text1");
  open_bills_ = &get<brenvox::forms::ListBox>("List1");
  receipt_lines_ = &get<brenvox::forms::ListBox>("List2");
  clear_legal_flag_ = &get<brenvox::forms::CheckBox>("Check1");
  print_receipt_ = &get<brenvox::forms::CheckBox>("Check2");

  for (InputField* f : Fendrix1()) {
    f->on_got_focus = [this, f] {
      services_.bars.set_help_line(f->tooltip());
      // The next lookup of the reason reads its flag again.
      if (f->index() == field::kReason) Fendrix1(field::kReferenceFlag).set_input("");
    };
    f->on_lost_focus = [this, f] { field_lost_focus(*f); };
    f->on_dbl_click = [this, f] { field_double_clicked(*f); };
  }
  multi_collection_->on_click = [this] { build_open_bill_list(); };
  // The handler ignores which line changed: the total is added up afresh from all ticks, so the
  // order of ticking and unticking does not matter.
  open_bills_->on_item_check = [this](int) { sum_ticked_bills(); };
  print_receipt_->on_click = [this] { receipt_option_clicked(); };
}

// A successful registration unloads this mask, as does a missing bill reference, so code added
// after the call must not count on the mask being open.
void CashDesk::SubPrint() { register_movement(*this); }

// The bars come from the shared services, not from this mask, so the key is set up again at load
// and at every activation.
void CashDesk::show_print_key() {
  tavrel::master_data::MainWindowBars& bars = services_.bars;
  bars.set_button_visible(kPrint, true);
  bars.set_button_enabled(kPrint, true);
  bars.set_button_image(kPrint, kPrintImage);
  bars.set_button_tooltip(kPrint, kPrintTooltip);
}

// With "R" only the box is enabled; the payer, banknotes, change and note fields open when it is
// ticked, in receipt_option_clicked. With another flag the box is disabled and the four fields
// become read-only.
void CashDesk::apply_receipt_option() {
  if (Fendrix1(field::kReferenceFlag).input() == "R") {
    print_receipt_->set_enabled(true);
    return;
  }
  print_receipt_->set_enabled(false);
  for (int i : {field::kPayer, field::kBanknotes, field::kChange, field::kNote}) Fendrix1(i).set_perc_stat(kReadOnly);
}

void CashDesk::on_load() {
  show_print_key();
  MultiCollectionMode = false;
  // SelectedRowId still holds the opener's choice here, because prepare_cash_desk shows the mask
  // before it rewrites that value. A movement on one chosen bill cannot become a multiple
  // collection.
  if (state().SelectedRowId > 0) multi_collection_->set_enabled(false);
  apply_receipt_option();
}

void CashDesk::on_activate() {
  show_print_key();
  records::OpenForm(*this, false, "");
  // Decoding runs the lookups that fill the payment and reference flags, so it has to come before
  // the tests on those flags below.
  for (InputField* f : Fendrix1()) records::DecodeField(*f, *this);
  Fendrix1(field::kOperator).set_enabled(false);
  Fendrix1(field::kOperationDate).set_focus();
  // Once the list is built the button stays off, since building it again would clear the list and
  // with it the operator's ticks.
  multi_collection_->set_enabled(allows_multiple(Fendrix1(field::kPaymentFlag).input()) &&
                                 state().SelectedRowId == 0 && !MultiCollectionMode);
  Fendrix1(field::kPostalReasonAllowed).set_input(state().CompanyRecord.FlagA01);
  apply_receipt_option();
}

void CashDesk::receipt_option_clicked() {
  if (print_receipt_->value()) {
    for (int i : {field::kPayer, field::kBanknotes, field::kChange, field::kNote}) {
      Fendrix1(i).set_enabled(true);
      Fendrix1(i).set_perc_stat(kEditable);
    }
    // The ceiling for a receipt is the total of the ticked bills in multiple collection, otherwise
    // the amount due that prepare_cash_desk left as text in TotalToPay. With 49.70 due, an amount
    // of 50 brings the message and 49.70 does not.
    const Decimal limit = MultiCollectionMode
                              ? amount_of(Fendrix1(field::kSelectedTotal))
                              : brenvox::controls::decimal_of(FormValue::text(state().TotalToPay));
    if (print_receipt_->enabled() && brenvox::controls::sign(amount_of(Fendrix1(field::kAmount)) - limit) > 0) {
      records::tell(app(), kReceiptAboveDue);
      Fendrix1(field::kAmount).set_focus();
    }
    return;
  }
  for (int i : {field::kPayer, field::kBanknotes, field::kNote}) Fendrix1(i).set_enabled(false);
  for (int i : {field::kPayer, field::kBanknotes, field::kChange, field::kNote}) Fendrix1(i).set_perc_stat(kReadOnly);
}

void CashDesk::field_lost_focus(InputField& f) {
  const int index = f.index();
  // Entering the reason field empties this flag, so until the reason is decoded again it is not
  // "R" and the branch below switches the receipt off.
  const bool receipt_reason = Fendrix1(field::kReferenceFlag).input() == "R";
  if (index == field::kReason) {
    const auto& company = state().CompanyRecord;
    // An empty or unreadable reason counts as 0, which can never match because the reserved reason
    // must be above 0.
    const double reason = brenvox::controls::to_number(f.valore()).value_or(0);
    // A company without a reserved reason (0) reserves none.
    if (company.cod04 > 0 && reason == company.cod04 && company.FlagA01 != "S") {
      records::tell(app(), "Impossibile utilizzare la causale " + f.input() + kReservedReason);
      f.set_focus();
    }
    if (receipt_reason) {
      print_receipt_->set_enabled(true);
    } else {
      // The tick is removed as well as the box disabled, so registration will not print a receipt
      // for a reason that has none.
      print_receipt_->set_value(false);
      print_receipt_->set_enabled(false);
    }
  }
  if (index == field::kAmount || index == field::kBanknotes) {
    const Decimal banknotes = amount_of(Fendrix1(field::kBanknotes));
    const Decimal amount = amount_of(Fendrix1(field::kAmount));
    // Change is worked out only when both amounts are above zero; otherwise its field keeps what
    // it held. Banknotes of 50 against 37.20 give 12.80.
    if (brenvox::controls::sign(banknotes) > 0 && brenvox::controls::sign(amount) > 0) {
      const Decimal change = banknotes - amount;
      InputField& rest = Fendrix1(field::kChange);
      // The subtraction is done in decimals and turned into a floating value only to be stored in
      // the field.
      rest.set_valore(FormValue::real(brenvox::controls::approximate(change)));
    }
  }
  // The same ceiling as in receipt_option_clicked, tested when the amount is changed after the box
  // was ticked. Ticked bills of 80 and an amount of 100 send the operator back to the field.
  if (index == field::kAmount && receipt_reason && MultiCollectionMode && print_receipt_->value() &&
      brenvox::controls::sign(amount_of(f) - amount_of(Fendrix1(field::kSelectedTotal))) > 0) {
    records::tell(app(), kReceiptAboveDue);
    f.set_focus();
  }
}

void CashDesk::field_double_clicked(InputField& f) {
  // A dot in the field's code marks it as having a lookup table. The field's index is stored
  // before the table opens, so the shared state names the field that asked.
  if (f.codice().find('.') != std::string::npos) {
    state().LookupRequesterIndex = std::int16_t(f.index());
    tavrel::master_data::open_lookup_table(*this, f);
    return;
  }
  // Double-clicking the amount takes over the total of the ticked bills.
  if (f.index() == field::kAmount) {
    InputField& total = Fendrix1(field::kSelectedTotal);
    f.set_valore(total.valore());
    Fendrix1(field::kOperationDate).set_focus();
  }
}

// Does nothing unless a customer form is open, as its bills grid is the source of the list.
// Otherwise it widens the mask in place and turns the mode on, which lasts until the mask is
// loaded again.
void CashDesk::build_open_bill_list() {
  auto* customer = dynamic_cast<records::DataForm*>(state().OpenCustomerForm);
  if (customer == nullptr) return;
  move({bounds().left, bounds().top, kListWidth, kListHeight});
  MultiCollectionMode = true;
  multi_collection_->set_enabled(false);
  // These are fields 0 to 3, all within the range that registration checks for missing mandatory
  // values.
  for (int i : {field::kReason, field::kAmount, field::kOperationDate, field::kRegistrationDate})
    Fendrix1(i).set_obbligatorio(true);
  get<brenvox::forms::Label>("Codice", kSelectedTotalLabel).set_visible(true);
  Fendrix1(field::kSelectedTotal).set_visible(true);

  const brenvox::forms::Grid& bills = customer->Grid1(kBillsGrid);
  list_header_->set_caption(open_bills_header(bills));
  OpenBillTable.clear();
  open_bills_->clear();
  // Row 0 holds the headings, so bills start at row 1. Rows without a document number are skipped.
  for (int r = 1; r < bills.rows(); ++r) {
    if (printing::trimmed(bills.cell(r, bills_column::kDocumentNumber)).empty()) continue;
    const Decimal due = bill_row_due(bills, r);
    // The limit is 0.002: a bill owing 0.001 is left out, one owing 0.002 is listed.
    if (brenvox::controls::sign(due - kLeastDue) < 0) continue;
    // The table entry and the list line are added together, so index i means the same bill in
    // both. Summing the ticks and spreading the amount rely on this, so neither may be sorted or
    // filtered alone.
    OpenBillTable.push_back({bill_row_id(bills, r), due});
    open_bills_->add_item(open_bill_line(bills, r, due));
  }
  Fendrix1(field::kAmount).set_focus();
}

// Adds the stored amounts due, not the text of the lines. Ticking bills of 50 and 30 gives 80;
// with no tick the total is zero, which registration refuses.
void CashDesk::sum_ticked_bills() {
  Decimal total;
  for (int i = 0; i < open_bills_->list_count() && i < int(OpenBillTable.size()); ++i)
    if (open_bills_->checked(i)) total = total + OpenBillTable[std::size_t(i)].amount_due;
  Fendrix1(field::kSelectedTotal).set_valore(FormValue::real(brenvox::controls::approximate(total)));
}

std::shared_ptr<CashDesk> make_cash_desk(brenvox::forms::Application& app, records::ModuleState& state,
                                         CustomerServices& services) {
  return app.create<CashDesk>(state, services);
}

const brenvox::forms::ShippedForm& cash_desk_definition() { return shipped_form("MaskCont"); }

}  // namespace tavrel::customers
