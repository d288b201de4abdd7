// The cash desk's registration (see cash_desk_registration.h).
#include "app/customers/cash_desk_registration.h"

#include <cstdlib>
#include <ctime>

#include "app/customers/cash_desk.h"
#include "app/customers/cash_desk_opening.h"
#include "app/customers/customer_indexes.h"
#include "app/customers/event_register.h"
#include "app/printing/payment_receipt.h"
#include "app/printing/print_formats.h"
#include "app/records/checked_statement.h"
#include "app/records/code_lookups.h"
#include "app/records/field_values.h"
#include "app/records/open_form.h"
#include "app/records/record_messages.h"
#include "app/records/save_record.h"
#include "controls/common/dal_literals.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"
#include "platform/forms/choice_buttons.h"
#include "platform/forms/list_box.h"

namespace tavrel::customers {

namespace {

namespace field = cash_desk_field;
using brenvox::MsgAnswer;
using brenvox::MsgButtons;
using brenvox::controls::FormValue;
using brenvox::controls::Decimal;


constexpr const char* kBillRequired =
    "Con questa causale \xE8 obbligatorio fare riferimento ad un documento. Impossibile continuare, selezionare e "
    "ripetere ";
constexpr const char* kOperationDatePrefix = "Attenzione!! La data operazione inserita \xE8 ";
constexpr const char* kRegistrationDatePrefix = "Attenzione!! La data registrazione inserita \xE8 di ";
constexpr const char* kNoBillSelected =
    "Non \xE8 stato selezionato nessun documento!! Impossibile continuare la registrazione";
constexpr const char* kAmountBelow = "L'importo digitato \xE8 minore del totale a pagare, Proseguo ?";
constexpr const char* kAmountAbove = "L'importo digitato \xE8 maggiore del totale a pagare, Proseguo ?";
constexpr const char* kNotRegistered =
    "Il movimento non \xE8 stato registrato: la registrazione si ferma qui, senza eventi n\xE9 ricevuta.";
constexpr const char* kRegistered = "Movimento registrato.";

// The mask's fields that may be mandatory, in the order they are checked.
constexpr int kLastCheckedField = field::kOperator;

Decimal registration_amount_of(const brenvox::fendrix::InputField& f) {
  return brenvox::controls::decimal_of(f.valore());
}

// The value's digits with "." before the decimals and no trailing zeros,
// and no zero before the point of a fraction.
// A number field's entered text as a checked DAL number; empty when it is
// none, so that Incasso refuses the missing argument.
std::string number_argument(const std::string& input) {
  return brenvox::controls::dal_number_literal(input).value_or("");
}

// An empty or unreadable date becomes 0 and so falls before the allowed window.
double date_serial(const FormValue& value) { return brenvox::controls::to_number(value).value_or(0); }

// Carries one press of the Print key from checks to posting, events, receipt and closing. It is
// built for a single run and holds references into the mask and the shared state, so it must not
// outlive them.
class Registration {
 public:
  // The later members are initialised from state_, which works because state_ is declared before
  // them. Corvinde1 must already be set, as it is dereferenced here; a missing customer form only
  // leaves customer_ null, and run() tests for that.
  explicit Registration(CashDesk& mask)
      : mask_(mask), state_(mask.state()), control_(*state_.Corvinde1),
        customer_(dynamic_cast<records::DataForm*>(state_.OpenCustomerForm)) {}

  // The steps go from checks to posting, and only a posted movement leads to events, receipt and
  // closing. The query control is in batch type meanwhile, so each way out has to pass through
  // stop(), directly or by close_mask() or finish().
  void run() {
    // 0 is the bill viewer's mode for the result of a procedure.
    state_.BolletteMode = 0;
    control_.Tipo = brenvox::corvinde::tipo::kBatch;
    InputField& flag = field(field::kReferenceFlag);
    // Both the text and the value are emptied before the reason is decoded again, so a flag left
    // by an earlier reason cannot decide whether a bill is required.
    flag.set_input("");
    flag.set_valore(FormValue());
    records::DecodeField(field(field::kReason), mask_);
    // A missing bill closes the mask, because the bill has to be chosen on the customer form. The
    // refusals below leave it open for the operator to correct the entry.
    if (!bill_reference_given()) return close_mask();
    // The null test comes first, and everything after this line may use customer_ without testing
    // it again.
    if (customer_ == nullptr || !mandatory_fields_filled() || !dates_accepted()) return stop();
    const Outcome outcome = mask_.MultiCollectionMode ? collect_multiple() : collect_single();
    // Only a failure is reported here, as a refusal has already shown its own message or question.
    if (outcome == Outcome::failed) records::tell(mask_.app(), kNotRegistered);
    if (outcome != Outcome::posted) return stop();
    write_events();
    if (mask_.clear_legal_flag().value())
      records::run_checked(control_, legal_flag_clear(customer_id()));
    // The receipt is printed before finish(), because it is given the mask that finish() unloads.
    if (mask_.print_receipt().value())
      printing::PrintReceipt(mask_.app(), mask_.services().site, *customer_, mask_);
    finish();
    // The customer form's application is used because the mask has been unloaded by now.
    records::tell(customer_->app(), kRegistered);
  }

 private:
  using InputField = brenvox::fendrix::InputField;
  // A refusal has told the operator why; a failure is the engine's.
  enum class Outcome { posted, refused, failed };

  InputField& field(int index) const { return mask_.Fendrix1(index); }
  std::string customer_id() const {
    return number_argument(customer_->Fendrix1(customer_field::kCustomerId).input());
  }

  // Puts the shared query control back to its interactive type and leaves the mask open.
  void stop() { control_.Tipo = brenvox::corvinde::tipo::kInteractive; }

  void close_mask() {
    stop();
    mask_.unload();
  }

  // Flags "S" and "R" require a bill. A bill chosen on the customer form meets this, and so does
  // multiple collection, where collect_multiple checks later that something is ticked.
  bool bill_reference_given() {
    const std::string& flag = field(field::kReferenceFlag).input();
    if ((flag != "S" && flag != "R") || state_.SelectedRowId != 0 || mask_.MultiCollectionMode) return true;
    records::tell(mask_.app(), kBillRequired);
    return false;
  }

  // Stops at the first empty mandatory field, names it and puts the focus there, so the operator
  // is told of one gap at a time.
  bool mandatory_fields_filled() {
    for (int i = 0; i <= kLastCheckedField; ++i) {
      InputField& f = field(i);
      if (!records::blank_mandatory(f)) continue;
      records::tell_missing(mask_.app(), f);
      f.set_focus();
      return false;
    }
    return true;
  }

  // Strict comparisons: a date on the window's limit passes.
  bool dates_accepted() {
    const records::CompanyFields& company = state_.CompanyRecord;
    // The company's cod03 sets how strict the check is: below 1 there is none, at 1 the operator
    // is asked, from 2 on the date is refused.
    if (company.cod03 < 1) return true;
    const std::tm now = mask_.app().clock().local_now();
    // The calendar structure counts years from 1900 and months from 0, hence the two corrections.
    const double today = date_serial(*FormValue::date({now.tm_year + 1900, now.tm_mon + 1, now.tm_mday}));
    const double operation = date_serial(field(field::kOperationDate).valore());
    const double registration = date_serial(field(field::kRegistrationDate).valore());
    // The tests run in order and stop at the first one refused, though an operator who answers yes
    // may be asked again about the other date. With ggdop at 5, an operation date five days back
    // passes and one six days back is outside.
    return date_accepted(operation < today - company.ggdop, kOperationDatePrefix, true) &&
           date_accepted(operation > today + company.ggdod, kOperationDatePrefix, false) &&
           date_accepted(registration < today - company.ggdrp, kRegistrationDatePrefix, true) &&
           date_accepted(registration > today + company.ggdrd, kRegistrationDatePrefix, false);
  }

  bool date_accepted(bool outside, const std::string& prefix, bool earlier) {
    if (!outside) return true;
    if (state_.CompanyRecord.cod03 >= 2) {
      records::tell(mask_.app(), prefix + (earlier ? " precedente a quella consentita. Impossibile continuare la "
                                                     "registrazione"
                                                   : "successiva a quella consentita. Impossibile continuare la "
                                                     "registrazione"));
      return false;
    }
    const std::string question =
        prefix + (earlier ? "precedente a quella prevista. Proseguo ?" : "successiva a quella prevista. Proseguo ?");
    return records::ask(mask_.app(), question, MsgButtons::yes_no) == MsgAnswer::yes;
  }

  // Takes the reason, dates and customer from the forms as they stand, while the caller supplies
  // the amount already written as a statement argument. A bill of 0 posts the movement on no bill.
  bool post(const std::string& amount, std::int32_t bill) {
    IncassoCall call;
    call.reason = number_argument(field(field::kReason).input());
    call.amount = amount;
    call.operation_date = field(field::kOperationDate).input();
    call.registration_date = field(field::kRegistrationDate).input();
    call.customer = customer_id();
    call.bill = bill;
    call.operator_code = state_.OperatorCode;
    return records::run_checked(control_, incasso_statement(call));
  }

  Outcome collect_multiple() {
    // Nothing has been posted yet at this point, so the refusal leaves no trace and the operator
    // can tick bills and try again.
    if (registration_amount_of(field(field::kSelectedTotal)).is_zero()) {
      records::tell(mask_.app(), kNoBillSelected);
      return Outcome::refused;
    }
    brenvox::forms::ListBox& list = mask_.open_bills();
    std::vector<bool> ticked;
    for (int i = 0; i < list.list_count(); ++i) ticked.push_back(list.checked(i));
    const std::vector<OpenBill>& bills = mask_.OpenBillTable;
    // The line number in each part indexes the list, the ticks and OpenBillTable alike. A
    // remainder is posted on the last ticked bill as a second movement, but it neither moves the
    // selection nor adds a receipt line.
    for (const Collection& c : spread_collection(registration_amount_of(field(field::kAmount)), bills, ticked)) {
      if (!c.remainder) list.set_list_index(int(c.line));
      if (!post(collection_amount_text(c.amount, c.paid_in_full), bills[c.line].bill_id)) return Outcome::failed;
      // Added only after the post succeeded, so a collection that failed gets no receipt line.
      if (!c.remainder) mask_.receipt_lines().add_item(receipt_line(list.list(int(c.line)), c.amount));
    }
    return Outcome::posted;
  }

  // The amount against the bill chosen on the customer form; the questions
  // compare it with that bill's amount due, so only when there is one.
  Outcome collect_single() {
    InputField& amount_field = field(field::kAmount);
    const Decimal amount = registration_amount_of(amount_field);
    if (state_.SelectedRowId != 0) {
      // The sign of amount minus due picks the question: 50 against 49.70 due asks about a higher
      // amount, 40 about a lower one, and an equal amount asks nothing. Answering no returns to
      // the amount field with nothing posted.
      const int difference =
          brenvox::controls::sign(amount - brenvox::controls::decimal_of(FormValue::text(state_.TotalToPay)));
      if ((difference < 0 && !confirmed(kAmountBelow)) || (difference > 0 && !confirmed(kAmountAbove))) {
        amount_field.set_focus();
        return Outcome::refused;
      }
    }
    // The statement is given the number as typed. Text that is no number counts as a failure and
    // runs no statement.
    const std::optional<std::string> typed = brenvox::controls::dal_number_literal(amount_field.input());
    if (!typed || !post(*typed, state_.SelectedRowId)) return Outcome::failed;
    // The table is cut to one entry holding the amount collected, not the amount due;
    // add_chosen_bill_line relies on that entry being there.
    mask_.OpenBillTable.assign(1, OpenBill{state_.SelectedRowId, amount});
    // A payment on no bill has no bill line on its receipt.
    if (state_.SelectedRowId != 0) add_chosen_bill_line(amount);
    return Outcome::posted;
  }

  bool confirmed(const char* question) {
    return records::ask(mask_.app(), question, MsgButtons::yes_no) == MsgAnswer::yes;
  }

  // Gives a single collection the same kind of list and receipt lines as a multiple one. With no
  // current row on the bills grid it adds nothing.
  void add_chosen_bill_line(Decimal amount) {
    brenvox::forms::Grid& bills = customer_->Grid1(kBillsGrid);
    const int row = bills.row();
    if (row < 1) return;
    mask_.OpenBillTable[0].bill_id = bill_row_id(bills, row);
    const std::string line = open_bill_line(bills, row, bill_row_due(bills, row));
    mask_.open_bills().add_item(line);
    mask_.receipt_lines().add_item(receipt_line(line, amount));
  }

  // Events are recorded under the customer form's code field, not under the customer id used for
  // the posting. Two fields name events to insert and two name events to delete; a code of zero or
  // below is skipped.
  void write_events() {
    const std::string position = number_argument(customer_->Fendrix1(customer_field::kCode).input());
    for (int i : {field::kFirstEvent, field::kSecondEvent}) {
      if (brenvox::controls::sign(registration_amount_of(field(i))) <= 0) continue;
      records::run_checked(control_, event_insert(position, field(field::kRegistrationDate).input(),
                                                  state_.OperatorCode, number_argument(field(i).input())));
    }
    for (int i : {field::kFirstEventRemoved, field::kSecondEventRemoved}) {
      if (brenvox::controls::sign(registration_amount_of(field(i))) <= 0) continue;
      records::run_checked(control_, event_delete(position, number_argument(field(i).input())));
    }
  }

  // SelectedRowId is cleared so that the next cash desk does not start tied to this bill. The
  // customer form becomes the active one only after the mask is gone, then is opened again with
  // its sort order and refreshed to show the new movement. The mask must not be used after its
  // unload.
  void finish() {
    stop();
    state_.SelectedRowId = 0;
    mask_.unload();
    state_.ActiveDataForm = customer_;
    records::OpenForm(*customer_, false, state_.CustomerSortString);
    records::RefreshRecord(*customer_);
  }

  // The order of these members matters, as the constructor uses the earlier ones to set the later
  // ones.
  CashDesk& mask_;
  records::ModuleState& state_;
  brenvox::corvinde::QueryControl& control_;
  records::DataForm* customer_;
};

}  // namespace

// Pays the ticked bills in list order until the amount runs out. With 50, 30 and 40 due and all
// ticked, 100 gives 50 and 30 paid in full and 20 as a part payment. An amount of 130 pays all
// three and leaves 10 as a remainder on the third.
std::vector<Collection> spread_collection(Decimal amount, const std::vector<OpenBill>& bills,
                                          const std::vector<bool>& ticked) {
  std::vector<Collection> out;
  // The size of the table stands for "nothing ticked", since it is no valid index.
  std::size_t last_ticked = bills.size();
  for (std::size_t i = 0; i < bills.size() && i < ticked.size(); ++i) {
    if (!ticked[i]) continue;
    last_ticked = i;
    if (brenvox::controls::sign(amount) <= 0) continue;
    // An amount exactly equal to what is due counts as payment in full.
    if (brenvox::controls::sign(amount - bills[i].amount_due) >= 0) {
      out.push_back({i, bills[i].amount_due, true, false});
      amount = amount - bills[i].amount_due;
    } else {
      out.push_back({i, amount, false, false});
      // Zero with the same number of decimals, so later ticked bills get no part.
      amount = Decimal{0, amount.scale};
    }
  }
  // Money left over goes to the last ticked bill as a separate part; with nothing ticked there is
  // no bill to carry it and the result stays empty.
  if (brenvox::controls::sign(amount) > 0 && last_ticked < bills.size()) out.push_back({last_ticked, amount, false, true});
  return out;
}

std::string collection_amount_text(Decimal amount, bool paid_in_full) {
  if (!paid_in_full) return brenvox::controls::zero_led_text(amount);
  // A payment in full has a space where the minus sign would stand: 50 gives " 50" and -50 gives
  // "-50".
  const std::string digits = brenvox::controls::plain_decimal_text(amount);
  return amount.negative() ? digits : " " + digits;
}

// Builds the call as text, for example Incasso(3, 50,'05/03/24','05/03/24',17,812,4); where 17 is
// the customer, 812 the bill and 4 the operator.
std::string incasso_statement(const IncassoCall& call) {
  const std::string registration = printing::trimmed(call.registration_date);
  // A registration date that is not eight characters long once trimmed is left out, but its commas
  // stay, so the arguments after it keep their places.
  const std::string registration_argument = registration.size() == 8 ? "'" + call.registration_date + "'" : "";
  std::string customer = call.customer;
  // Drops leading spaces; a customer made of spaces alone becomes empty, because the search then
  // finds no position and everything is erased.
  customer.erase(0, customer.find_first_not_of(' '));
  return "Incasso(" + call.reason + "," + call.amount + ",'" + call.operation_date + "'," + registration_argument +
         "," + customer + "," + std::to_string(call.bill) + "," + std::to_string(call.operator_code) + ");";
}

void register_movement(CashDesk& mask) { Registration(mask).run(); }

}  // namespace tavrel::customers
