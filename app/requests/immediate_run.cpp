// Immediate runs (see immediate_run.h).
#include "app/requests/immediate_run.h"

#include <memory>
#include <string>

#include "app/customers/bill_viewer.h"
#include "app/customers/customer_indexes.h"
#include "app/records/checked_statement.h"
#include "app/records/open_form.h"
#include "app/records/record_messages.h"
#include "app/records/save_record.h"
#include "app/printing/arrears_notice_run.h"
#include "app/requests/immediate_calls.h"
#include "app/requests/request_mask.h"
#include "controls/common/form_value.h"
#include "controls/querycontrol/query_control.h"

namespace tavrel::requests {

namespace {

namespace tipo = brenvox::corvinde::tipo;
using brenvox::corvinde::QueryControl;
using printing::ArrearsNoticeRun;

// The \xE8 escape is one byte, è in Windows-1252. The space after it ends the escape, which would
// otherwise take in any hex digits that followed.
constexpr const char* kCustomerClosed =
    "La scheda utente \xE8 stata chiusa: riaprirla sull'utente e ripetere l'elaborazione.";

std::string result_caption(const ResultWindow& result, const MaskEntries& entries) {
  const auto described = [&entries](int field) { return entries.fields[std::size_t(field)].valdecod; };
  switch (result.subject) {
    // Nothing separates the title from the description, so a title must end with its own space.
    // Description "Acconto" and typed year 2021 give the title followed by "Acconto 2021".
    case ResultWindow::Subject::period: return std::string(result.title) + described(0) + " " + entries.input(1);
    case ResultWindow::Subject::first_reason: return std::string(result.title) + described(22);
    case ResultWindow::Subject::events: return std::string(result.title) + described(0) + " " + described(6);
  }
  // Reached only if subject holds none of the three enumerators; the caption is then empty.
  return {};
}

// A new result window reads the rows the procedure left as the current
// result; each run opens one more.
void open_result_window(MaskSel& mask, const ResultWindow& result, const MaskEntries& entries,
                        const std::string& statement) {
  records::ModuleState& state = mask.state();
  // Leaves the batch type set by run_immediate_job before the viewer exists, since the viewer is
  // made from this same state.
  state.Corvinde1->Tipo = tipo::kInteractive;
  const std::shared_ptr<customers::BillViewer> viewer =
      customers::make_bill_viewer(mask.app(), state, mask.services());
  viewer->Sincro = false;
  viewer->set_result_statement(statement);
  // The tag is set on each listed column, while the other settings are optional: an absent one
  // leaves the column as the viewer made it. A given decimali of 0 still counts, and identifier
  // can only be switched on here.
  for (const ResultColumn& setting : result.columns) {
    brenvox::fendrix::InputField& column = viewer->Fendrix2(setting.column);
    column.set_tag(setting.tag);
    if (setting.codice) column.set_codice(setting.codice);
    if (setting.decodifica) column.set_decodifica(setting.decodifica);
    if (setting.decimali) column.set_decimali(*setting.decimali);
    if (setting.identifier) column.set_identifier(true);
  }
  viewer->set_caption(result_caption(result, entries));
}

// Invoice, credit note and easy loading: the customer form reads its
// record again and the mask, its job done, closes.
void run_on_open_customer(MaskSel& mask) {
  records::ModuleState& state = mask.state();
  auto* customer = dynamic_cast<records::DataForm*>(state.OpenCustomerForm);
  // The cast gives null both when no customer form is open and when the pointer holds another kind
  // of form, so either case stops before anything is called.
  if (customer == nullptr) return records::tell(mask.app(), kCustomerClosed);
  OpenCustomerValues values{customer->Fendrix1(customers::customer_field::kCustomerId).input(), {}};
  if (mask.job().on_chosen_bill) {
    brenvox::forms::Grid& bills = customer->Grid1(customers::kBillsGrid);
    // The cell is read at the grid's current column, which read_chosen_bill left on the letters,
    // so the column must move to the id first. It is not moved back.
    bills.set_col(customers::bills_column::kBillId);
    values.bill_id = bills.text();
  }
  // On failure the mask stays open with its entries, and the customer form is not read again.
  if (!records::run_and_read(*state.Corvinde1, immediate_call(mask.entries(), mask.run_context(), values))) return;
  state.ActiveDataForm = customer;
  records::OpenForm(*customer, false, state.CustomerSortString);
  records::RefreshRecord(*customer);
  // The customer form was the active one only for its reload; the mask takes the place back before
  // it unloads. Unloading comes last because the mask is used up to here, and the caller then
  // touches only the query control.
  state.ActiveDataForm = &mask;
  mask.unload();
}

// Gives 0 when the rounding yields no value.
int event_code(const std::string& text) {
  return int(brenvox::controls::round_to_long(brenvox::controls::leading_number(text)).value_or(0));
}

// The values fill ArrearsNoticeRun by position. Fields 15, 14, 18 and 16 are passed alike as shown
// text, so two of them swapped would still compile. The last value is true when "PDF", List1's
// first entry, is ticked.
ArrearsNoticeRun notices_to_print(const MaskEntries& entries) {
  const auto shown = [&entries](int field) { return entries.fields[std::size_t(field)].text; };
  return {notice_selection_call(entries),
          entries.input(10),
          event_code(entries.input(0)),
          event_code(entries.input(27)),
          shown(15),
          shown(14),
          shown(18),
          shown(16),
          entries.input(17),
          entries.list1_entry_ticked(0)};
}

// Formal notices: counted, confirmed by the user, then handed to the
// document printing, which runs the selection itself. The mask stays open.
void run_formal_notices(MaskSel& mask) {
  brenvox::fendrix::InputField& least_date = mask.Fendrix1(12);
  // Must precede the snapshot below: the request date then stands in the mask and goes as the
  // least date into both the count and the selection.
  if (brenvox::controls::is_blank_value(least_date.valore())) least_date.set_input(mask.Fendrix1(10).input());
  const MaskEntries entries = mask.entries();
  QueryControl& control = *mask.state().Corvinde1;
  control.TestoDal = notice_count_call(entries);
  if (control.Send() != 0) return;
  const std::int32_t rows = control.ExecR();
  if (rows < 0) return control.ShowUnshownError();
  // Any result other than exactly one row leaves the count empty, which the test after the
  // question treats as 0.
  const brenvox::controls::FormValue count = rows == 1 ? control.Dati(0, 1) : brenvox::controls::FormValue();
  const brenvox::MsgAnswer answer =
      records::ask(mask.app(), "Verranno preparate " + brenvox::controls::display_text(count) + " diffide. Continuo ? ",
                   brenvox::MsgButtons::ok_cancel, 1);
  // The question is asked even for a count of 0, but OK then prints nothing.
  if (answer != brenvox::MsgAnswer::ok || brenvox::controls::to_number(count).value_or(0) <= 0) return;
  const auto& print_notices = mask.services().arrears_notices;
  if (print_notices) print_notices(notices_to_print(entries));
}

}  // namespace

// Sets the shared bill mode and batch type first, then picks one of three paths. Formal notices
// are tested before the result pointer, because any other job with no result window is taken as
// one on the open customer.
void run_immediate_job(MaskSel& mask) {
  records::ModuleState& state = mask.state();
  state.BolletteMode = customers::bollette_mode::kProcedureResult;
  QueryControl& control = *state.Corvinde1;
  control.Tipo = tipo::kBatch;
  const RequestJob& job = mask.job();
  if (job.run == RunKind::formal_notices) {
    run_formal_notices(mask);
  } else if (job.result == nullptr) {
    run_on_open_customer(mask);
  } else {
    // One snapshot serves both the statement and the window's caption, so the caption names the
    // values the procedure ran with.
    const MaskEntries entries = mask.entries();
    const std::string statement = immediate_call(entries, mask.run_context());
    if (records::run_and_read(control, statement)) open_result_window(mask, *job.result, entries, statement);
  }
  // The job's many-row reads are over: what the person does next asks
  // again before fetching many rows.
  control.Tipo = tipo::kInteractive;
}

}  // namespace tavrel::requests
