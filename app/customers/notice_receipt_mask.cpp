// The notice-receipt mask (see notice_receipt_mask.h).
#include "app/customers/notice_receipt_mask.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/customers/event_register.h"
#include "app/customers/shipped_forms.h"
#include "app/database/open_validity.h"
#include "app/forms/header_detail.h"
#include "app/forms/help_line.h"
#include "app/forms/main_window_bars.h"
#include "controls/common/decimal_number.h"
#include "app/records/checked_statement.h"
#include "app/records/code_lookups.h"
#include "app/records/field_values.h"
#include "app/records/open_form.h"
#include "app/records/record_messages.h"
#include "controls/common/dal_literals.h"
#include "controls/common/form_value.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"
#include "platform/forms/control.h"
#include "platform/forms/shipped_form.h"

namespace tavrel::customers {

namespace {

namespace field = notice_receipt_field;
using brenvox::controls::FormValue;
using tavrel::master_data::toolbar_item::kPrint;

constexpr int kPrintImage = 26;
constexpr const char* kMandatoryDate = "E' obbligatorio riempire il campo data operazione";
constexpr const char* kNoCustomer = "Codice cliente inesistente";
// The blank after \xE8 ends the hex escape; a letter from a to f or a digit placed right behind it
// would be read as part of the escape.
constexpr const char* kNoSummary =
    "Il saldo del cliente non \xE8 stato calcolato: la ricevuta non \xE8 stata registrata.";
// The validity end of the active customer of a position.
constexpr const char* kActiveCustomerEnd = tavrel::schema::kOpenValidityEndDal;

// A value that does not read as a number counts as 0, so a blank field and a 0 are treated alike.
bool above_zero(const FormValue& value) { return brenvox::controls::to_number(value).value_or(0) > 0; }

// The Print key stays in sight but does nothing here.
void show_disabled_print_key(tavrel::master_data::MainWindowBars& bars) {
  bars.set_button_visible(kPrint, true);
  bars.set_button_enabled(kPrint, false);
  bars.set_button_image(kPrint, kPrintImage);
  bars.set_button_tooltip(kPrint, "");
}

// The active customer of a position, as the select reads it.
struct Customer {
  std::string name;
  // Stays 0 when the select finds no row, which run takes as no customer.
  std::int64_t id = 0;
  // Only the value "E" makes a difference, in notice_resolved.
  std::string legal_flag;
};

}  // namespace

NoticeReceiptMask::NoticeReceiptMask(brenvox::forms::Application& app, records::ModuleState& state,
                                     CustomerServices& services)
    : DataForm(app, shipped_form("MaskPist"), state), services_(services) {
  tavrel::master_data::show_tooltips_on_help_line(Fendrix1(), services_.bars);
  // The same handler sits on each field, so the order in which the operator fills the mask does
  // not matter: until the position is above 0, run returns at its first test.
  for (InputField* f : Fendrix1()) {
    f->on_lost_focus = [this] { acquire_receipt(); };
    f->on_dbl_click = [this, f] {
      // Only a field whose codice contains a dot has a lookup table to open; on the others the
      // double click does nothing.
      if (f->codice().find('.') == std::string::npos) return;
      // The index must be in the state before the lookup opens. The constructor's parameter state
      // hides the member function of the same name, hence the this->.
      this->state().LookupRequesterIndex = std::int16_t(f->index());
      tavrel::master_data::open_lookup_table(*this, *f);
    };
  }
}

void NoticeReceiptMask::on_load() { show_disabled_print_key(services_.bars); }

void NoticeReceiptMask::on_activate() {
  // Repeated at each activation because the bars belong to the services, not to this mask, and may
  // have changed since the load.
  show_disabled_print_key(services_.bars);
  records::OpenForm(*this, false, "");
  // Set before the decoding loop, so that the operator is decoded along with the other fields. The
  // events take the code from the state too, not from this field.
  Fendrix1(field::kOperator).set_valore(FormValue::real(state().OperatorCode));
  for (InputField* f : Fendrix1()) records::DecodeField(*f, *this);
  Fendrix1(field::kOperator).set_enabled(false);
  Fendrix1(field::kOperationDate).set_focus();
}

namespace {

// One receipt from the position's check to its events.
class ReceiptAcquisition {
 public:
  // An object serves a single acquire_receipt call. The other methods rely on position_ and day_,
  // which run fills before it calls any that builds a statement.
  explicit ReceiptAcquisition(NoticeReceiptMask& mask)
      : mask_(mask), control_(*mask.state().Corvinde1),
        last_receipt_(mask.get<brenvox::forms::Label>("Label1")),
        resolved_(mask.get<brenvox::forms::Label>("Label2")) {}

  // The steps go from check to select to balance to events. A return without next_receipt leaves
  // the position in its field, so the same receipt is tried again at the next loss of focus;
  // next_receipt ends the attempt for good.
  void run() {
    if (!above_zero(at(field::kPosition).valore())) return;
    // The literal goes unquoted into the statements, so a position that yields none stops here
    // without a message.
    const std::optional<std::string> position =
        brenvox::controls::dal_number_literal(at(field::kPosition).input());
    if (!position || !mandatory_fields_filled()) return;
    position_ = *position;
    day_ = records::dal_date(at(field::kOperationDate));

    // Shown before the select, so that the label names the position even when the select fails.
    last_receipt_.set_caption(position_ + " ");
    const std::optional<Customer> customer = read_customer();
    if (!customer) return;
    last_receipt_.set_caption(last_receipt_.caption() + customer->name);
    // An unknown position is finished with, not retried: the label shows the position followed by
    // the message, and the field goes back to 0.
    if (customer->id <= 0) {
      last_receipt_.set_caption(last_receipt_.caption() + kNoCustomer);
      return next_receipt();
    }
    const std::optional<brenvox::controls::Decimal> owed = balance_owed(customer->id);
    if (!owed) return;
    // A balance of 0.01 keeps the notice in force; exactly 0, or a credit such as -5.00, resolves
    // it.
    const bool in_force = brenvox::controls::sign(*owed) > 0;
    const std::vector<std::string> statements = in_force ? notice_in_force() : notice_resolved(*customer);
    // The receipt's events and flag go together or not at all; the position
    // stays for another attempt.
    if (!statements.empty() && !records::run_checked_together(control_, statements)) return;
    // Reached also when no event field gave a statement: nothing is run then, but the outcome is
    // still shown and the position reset. The label answers whether the notice is resolved, so a
    // debt shows NO.
    resolved_.set_caption(in_force ? "NO" : "SI");
    next_receipt();
  }

 private:
  using InputField = brenvox::fendrix::InputField;

  InputField& at(int index) const { return mask_.Fendrix1(index); }

  bool mandatory_fields_filled() {
    InputField& date = at(field::kOperationDate);
    // A date that is filled in but gives no DAL date is refused like a blank one, since day_ would
    // be empty in the statements.
    if (brenvox::controls::is_blank_value(date.valore()) || records::dal_date(date).empty()) {
      records::tell(mask_.app(), kMandatoryDate);
      date.set_focus();
      return false;
    }
    // Only these three codes are required. The other event fields may stay blank, and write_event
    // and remove_event then leave them out.
    for (int i : {field::kNotifiedEvent, field::kAwaitedNoticeEvent, field::kResolvedEvent}) {
      InputField& f = at(i);
      if (records::blank_mandatory(f)) {
        records::tell_missing(mask_.app(), f);
        f.set_focus();
        return false;
      }
    }
    return true;
  }

  // The active customer of the position; id 0 when there is none, nothing
  // when the select failed.
  std::optional<Customer> read_customer() {
    // The order of the selected columns is the order in which Dati is read below: columns count
    // from 1, rows from 0.
    control_.TestoDal = "Select ututent,iuteid,utflpres from ana__ute where utposiz=" + position_ +
                        " and utdatfi='" + kActiveCustomerEnd + "' ";
    if (control_.Send() != 0) return {};
    const std::int32_t rows = control_.ExecR();
    // Tells a failed select from one without rows. Without this test a failure would pass for an
    // unknown customer and the position would be lost.
    if (!records::exec_ran(control_.last_result())) {
      control_.ShowUnshownError();
      return {};
    }
    Customer customer;
    // If several rows come back, the first one is used.
    if (rows <= 0) return customer;
    customer.name = brenvox::controls::display_text(control_.Dati(0, 1));
    customer.id = std::int64_t(brenvox::controls::to_number(control_.Dati(0, 2)).value_or(0));
    customer.legal_flag = brenvox::controls::display_text(control_.Dati(0, 3));
    return customer;
  }

  // What the customer owes on the operation day, without interest, from
  // the statement's one summary row; a statement without rows owes nothing.
  // Nothing when the statement failed or gave no single summary, so that no
  // flag is cleared on a balance that was not computed.
  std::optional<brenvox::controls::Decimal> balance_owed(std::int64_t customer_id) {
    // The arguments go by position, so the empty places between the commas must be kept when one
    // is changed.
    const std::string statement = "$cursor=CalcEstr(" + std::to_string(customer_id) + ",,'" + day_ +
                                  "',$True,,,,,,,$True);";
    // Every row is read without asking, to see that there is one.
    const std::int16_t tipo = std::exchange(control_.Tipo, brenvox::corvinde::tipo::kBatch);
    const bool computed = records::run_and_read(control_, statement);
    // Put back before the result is looked at, so that the failure returns below leave the control
    // as it was found.
    control_.Tipo = tipo;
    if (!computed) return {};
    // A default Decimal is zero and sends run down the resolved path, whereas an empty optional
    // stops it.
    if (control_.Righe == 0) return brenvox::controls::Decimal{};
    if (control_.Righe != 1) {
      records::tell(mask_.app(), kNoSummary);
      return {};
    }
    return brenvox::controls::decimal_of(control_.Dati(0, 4));
  }

  // The field's event code when it holds one above 0.
  std::optional<std::string> event_code(int index) const {
    // The test reads the field's value, the literal its typed input; both must hold a number for a
    // code to come out.
    const InputField& f = at(index);
    if (!above_zero(f.valore())) return {};
    return brenvox::controls::dal_number_literal(f.input());
  }

  void write_event(std::vector<std::string>& out, int index) const {
    if (const auto code = event_code(index))
      out.push_back(event_insert(position_, day_, mask_.state().OperatorCode, *code));
  }
  void remove_event(std::vector<std::string>& out, int index) const {
    if (const auto code = event_code(index)) out.push_back(event_delete(position_, *code));
  }

  // With codes 10 notified, 11 awaiting payment, 12 awaited notice and a blank field 5, the list
  // is insert 10, insert 11, delete 12.
  std::vector<std::string> notice_in_force() const {
    std::vector<std::string> out;
    write_event(out, field::kNotifiedEvent);
    write_event(out, field::kAwaitingPaymentEvent);
    remove_event(out, field::kAwaitedNoticeEvent);
    remove_event(out, field::kInForceRemovedEvent);
    return out;
  }

  std::vector<std::string> notice_resolved(const Customer& customer) const {
    std::vector<std::string> out;
    // With all codes filled in, a customer flagged "E" gets six statements: the flag's clearing,
    // three inserts and two deletes. Any other flag gives three, one insert and two deletes.
    if (customer.legal_flag == "E") {
      out.push_back(legal_flag_clear(std::to_string(customer.id)));
      write_event(out, field::kResolvedEvent);
      write_event(out, field::kPaidFirstEvent);
    }
    write_event(out, field::kNotifiedEvent);
    remove_event(out, field::kAwaitedNoticeEvent);
    remove_event(out, field::kResolvedRemovedEvent);
    return out;
  }

  void next_receipt() {
    InputField& position = at(field::kPosition);
    // The 0 goes in before the focus moves, so that a loss of focus caused by the move finds no
    // position and does not handle the receipt twice.
    position.set_valore(FormValue::real(0));
    position.set_focus();
    // The next barcode read replaces the 0.
    position.select_all();
  }

  NoticeReceiptMask& mask_;
  brenvox::corvinde::QueryControl& control_;
  brenvox::forms::Label& last_receipt_;
  brenvox::forms::Label& resolved_;
  // Both are empty until run has checked the fields, and are then ready to be put into a
  // statement.
  std::string position_;
  std::string day_;
};

}  // namespace

// A fresh object for each call, so that no position or day carries over from the previous receipt.
void NoticeReceiptMask::acquire_receipt() { ReceiptAcquisition(*this).run(); }

const brenvox::forms::ShippedForm& notice_receipt_mask_definition() { return shipped_form("MaskPist"); }

}  // namespace tavrel::customers
