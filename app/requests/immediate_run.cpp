// Immediate runs (see immediate_run.h).
#include "app/requests/immediate_run.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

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

constexpr const char* kCustomerClosed =
    "La scheda utente \xE8 stata chiusa: riaprirla sull'utente e ripetere l'elaborazione.";

// A detail column of the result window: its title (a leading "+" sums it),
// and the lookup and decimals where the summary gives them; a year shows
// without a thousands point, the amounts and counts with theirs.
struct ColumnSetting {
  int column;
  const char* tag;
  const char* codice = nullptr;
  const char* decodifica = nullptr;
  std::optional<int> decimali = std::nullopt;
  bool identifier = false;
};

const std::vector<ColumnSetting> kPeriodTotals{
    {.column = 0, .tag = "Periodo", .codice = "PERIO.CODICE", .decodifica = "PERIO.DESCRI"},
    {.column = 1, .tag = "Anno", .decimali = 0, .identifier = true},
    {.column = 3, .tag = "+Incassato", .decimali = 2},
    {.column = 4, .tag = "+Fatturato", .decimali = 2},
    {.column = 5, .tag = "+Credito", .decimali = 2}};
// The billed items keep the designed columns, the year without its title.
const std::vector<ColumnSetting> kItemTotals{{.column = 5, .tag = ""}};
const std::vector<ColumnSetting> kEventColumns{
    {.column = 0, .tag = "Evento", .codice = "Eventi.CODICE", .decodifica = "Eventi.DESCRI"},
    {.column = 1, .tag = "Numero", .decimali = 0},
    {.column = 2, .tag = "Durata Media", .decimali = 2},
    {.column = 3, .tag = ""},
    {.column = 4, .tag = ""},
    // The summary has no year: the designed "Anno" would title an empty column.
    {.column = 5, .tag = ""}};

const std::vector<ColumnSetting>& summary_columns(int code) {
  switch (code) {
    case 1: case 3: return kPeriodTotals;
    case 30: return kEventColumns;
    default: return kItemTotals;
  }
}

std::string summary_caption(int code, const MaskEntries& entries) {
  const auto described = [&entries](int field) { return entries.fields[std::size_t(field)].valdecod; };
  const std::string period = described(0) + " " + entries.input(1);
  switch (code) {
    case 0: return "Riepilogo Fatturazione " + period;
    case 1: return "Riepilogo Incassi " + period;
    case 2: return "Riepilogo per Competenza " + period;
    case 3: return "Raggruppamento fatturato/incassi a data " + described(22);
    default: return "Riepilogo Eventi " + described(0) + " " + described(6);
  }
}

bool is_summary(int code) { return code == 0 || code == 1 || code == 2 || code == 3 || code == 30; }

// A new result window reads the rows the procedure left as the current
// result; each run opens one more.
void open_result_window(MaskSel& mask, const MaskEntries& entries, const std::string& statement) {
  records::ModuleState& state = mask.state();
  state.Corvinde1->Tipo = tipo::kInteractive;
  const std::shared_ptr<customers::BillViewer> viewer =
      customers::make_bill_viewer(mask.app(), state, mask.services());
  viewer->Sincro = false;
  viewer->set_result_statement(statement);
  for (const ColumnSetting& setting : summary_columns(mask.request_code())) {
    brenvox::fendrix::InputField& column = viewer->Fendrix2(setting.column);
    column.set_tag(setting.tag);
    if (setting.codice) column.set_codice(setting.codice);
    if (setting.decodifica) column.set_decodifica(setting.decodifica);
    if (setting.decimali) column.set_decimali(*setting.decimali);
    if (setting.identifier) column.set_identifier(true);
  }
  viewer->set_caption(summary_caption(mask.request_code(), entries));
}

// Invoice, credit note and easy loading: the customer form reads its
// record again and the mask, its job done, closes.
void run_on_open_customer(MaskSel& mask) {
  records::ModuleState& state = mask.state();
  auto* customer = dynamic_cast<records::DataForm*>(state.OpenCustomerForm);
  if (customer == nullptr) return records::tell(mask.app(), kCustomerClosed);
  OpenCustomerValues values{customer->Fendrix1(customers::customer_field::kCustomerId).input(), {}};
  if (mask.request_code() == 8) {
    brenvox::forms::Grid& bills = customer->Grid1(customers::kBillsGrid);
    bills.set_col(customers::bills_column::kBillId);
    values.bill_id = bills.text();
  }
  if (!records::run_and_read(*state.Corvinde1, immediate_call(mask.entries(), mask.run_context(), values))) return;
  state.ActiveDataForm = customer;
  records::OpenForm(*customer, false, state.CustomerSortString);
  records::RefreshRecord(*customer);
  state.ActiveDataForm = &mask;
  mask.unload();
}

int event_code(const std::string& text) {
  return int(brenvox::controls::round_to_long(brenvox::controls::leading_number(text)).value_or(0));
}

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
  if (brenvox::controls::is_blank_value(least_date.valore())) least_date.set_input(mask.Fendrix1(10).input());
  const MaskEntries entries = mask.entries();
  QueryControl& control = *mask.state().Corvinde1;
  control.TestoDal = notice_count_call(entries);
  if (control.Send() != 0) return;
  const std::int32_t rows = control.ExecR();
  if (rows < 0) return control.ShowUnshownError();
  const brenvox::controls::FormValue count = rows == 1 ? control.Dati(0, 1) : brenvox::controls::FormValue();
  const brenvox::MsgAnswer answer =
      records::ask(mask.app(), "Verranno preparate " + brenvox::controls::display_text(count) + " diffide. Continuo ? ",
                   brenvox::MsgButtons::ok_cancel, 1);
  if (answer != brenvox::MsgAnswer::ok || brenvox::controls::to_number(count).value_or(0) <= 0) return;
  const auto& print_notices = mask.services().arrears_notices;
  if (print_notices) print_notices(notices_to_print(entries));
}

}  // namespace

void run_immediate_job(MaskSel& mask) {
  records::ModuleState& state = mask.state();
  state.BolletteMode = customers::bollette_mode::kProcedureResult;
  QueryControl& control = *state.Corvinde1;
  control.Tipo = tipo::kBatch;
  const int code = mask.request_code();
  if (code == 17) {
    run_formal_notices(mask);
  } else if (!is_summary(code)) {
    run_on_open_customer(mask);
  } else {
    const MaskEntries entries = mask.entries();
    const std::string statement = immediate_call(entries, mask.run_context());
    if (records::run_and_read(control, statement)) open_result_window(mask, entries, statement);
  }
  // The job's many-row reads are over: what the person does next asks
  // again before fetching many rows.
  control.Tipo = tipo::kInteractive;
}

}  // namespace tavrel::requests
