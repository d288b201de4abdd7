// The request mask's job table (see request_jobs.h).
#include "app/requests/request_jobs.h"

#include <algorithm>
#include <vector>

#include "app/requests/mask_fields.h"
#include "app/requests/mask_layouts.h"

namespace tavrel::requests {

namespace {

using namespace mask_field;

// The column member, not the place in the array, says which column an entry describes, and column
// 2 has no entry. The year moves to column 1 here, so column 5, titled "Anno" by the design, must
// get its own title for the credit. The year is marked as an identifier because it names something
// and is no amount.
const ResultColumn kPeriodTotals[] = {
    {.column = 0, .tag = "Periodo", .codice = "PERIO.CODICE", .decodifica = "PERIO.DESCRI"},
    {.column = 1, .tag = "Anno", .decimali = 0, .identifier = true},
    {.column = 3, .tag = "+Incassato", .decimali = 2},
    {.column = 4, .tag = "+Fatturato", .decimali = 2},
    {.column = 5, .tag = "+Credito", .decimali = 2}};
// The billed items keep the designed columns, the year without its title.
const ResultColumn kItemTotals[] = {{.column = 5, .tag = ""}};
// Three columns carry the summary: the event with its looked-up description, a count without
// decimals and a mean duration with two. The remaining entries are there only to blank their
// titles.
const ResultColumn kEventColumns[] = {
    {.column = 0, .tag = "Evento", .codice = "Eventi.CODICE", .decodifica = "Eventi.DESCRI"},
    {.column = 1, .tag = "Numero", .decimali = 0},
    {.column = 2, .tag = "Durata Media", .decimali = 2},
    {.column = 3, .tag = ""},
    {.column = 4, .tag = ""},
    // The summary has no year: the designed "Anno" would title an empty column.
    {.column = 5, .tag = ""}};

using Subject = ResultWindow::Subject;
// The job table keeps the addresses of these windows, so they must outlive it; at namespace scope
// they do. The column arrays are shared: a change to kItemTotals shows in the billed and accrual
// summaries, one to kPeriodTotals in the payments and to-date summaries.
const ResultWindow kBilledResult{"Riepilogo Fatturazione ", Subject::period, kItemTotals};
const ResultWindow kPaymentsResult{"Riepilogo Incassi ", Subject::period, kPeriodTotals};
const ResultWindow kAccrualResult{"Riepilogo per Competenza ", Subject::period, kItemTotals};
// It differs from the payments window only in its title and its subject, which is the first reason
// instead of the period.
const ResultWindow kTotalsToDateResult{"Raggruppamento fatturato/incassi a data ", Subject::first_reason,
                                       kPeriodTotals};
const ResultWindow kEventsResult{"Riepilogo Eventi ", Subject::events, kEventColumns};

// The request row's columns the lists share.
const QueuedColumns kDatesAndLetters{.selection = Selection{{8, 9, 10, 11}, true}};
// The four dates take 4 x 8 = 32 characters of RicSelect, so the letters from field 7 start at
// character 33 even when all the dates are empty. The order 8, 9, 10, 11 is therefore part of the
// row's format. The street member is not set and still comes from the street field.
const QueuedColumns kReadings{.round = number_of(kRound), .column1 = two(), .selection = Selection{{8, 9, 10, 11}, true}};
// The list entry is the zero-based position of the first tick in List2: ticking the third entry
// writes 2, ticking none writes 0, and an empty list gives -1. Two dates and no letters make
// RicSelect 16 characters long.
const QueuedColumns kKindAndInterval{.column1 = list_entry(), .selection = Selection{{12, 13}}};

// Layouts and calls are entered by function name and not called here, so building the table builds
// no mask. A member left out keeps its default. A queued job without columns thus writes the
// street field's number, 0 for round and Ricol1, and null for RicSelect; a job that sets only some
// columns keeps the defaults for the others. Designated initializers must follow the order in
// which RequestJob declares its members.
std::vector<RequestJob> make_table() {
  // The lookup takes the first row with a matching key, so a second row with the same key would
  // never be reached. For the payments list, entry 3 gives 3 - 5 * (3 / 4) = 3 and entry 4 gives 4
  // - 5 * 1 = -1; a sixth entry would give 0, the same as the first.
  return {
      // Run at once: the summaries open a result window.
      {.key = job::kBilledSummary, .layout = billed_summary_layout, .run = RunKind::result_window,
       .call = billed_summary_call, .result = &kBilledResult},
      {.key = job::kPaymentsSummary, .layout = payments_summary_layout, .run = RunKind::result_window,
       .call = payments_summary_call, .result = &kPaymentsResult},
      {.key = job::kAccrualSummary, .layout = accrual_summary_layout, .run = RunKind::result_window,
       .call = accrual_summary_call, .result = &kAccrualResult},
      {.key = job::kTotalsToDate, .layout = totals_to_date_layout, .run = RunKind::result_window, .focus = 12,
       .call = totals_to_date_call, .result = &kTotalsToDateResult},
      {.key = job::kEventsSummary, .layout = events_summary_layout, .run = RunKind::result_window, .focus = kPeriod,
       .call = events_summary_call, .result = &kEventsResult},
      // Run at once on the open customer.
      {.key = job::kInvoice, .layout = invoice_layout, .button = RunButton::invoice, .call = invoice_call},
      {.key = job::kCreditNote, .layout = credit_note_layout, .button = RunButton::credit_note,
       .call = credit_note_call, .on_chosen_bill = true},
      {.key = job::kCombinedLoading, .layout = combined_loading_layout, .button = RunButton::server_request,
       .focus = kPeriod, .call = combined_loading_call},
      // The request date is the day the notices' codes must be valid on.
      {.key = job::kFormalNotices, .layout = formal_notices_layout, .run = RunKind::formal_notices,
       .button = RunButton::server_request, .focus = kPeriod, .single_list1_tick = true,
       .reference_date_field = 10},

      // Queued lists, sent to the operator by e-mail.
      {.key = job::kStreetsList, .layout = streets_list_layout, .run = RunKind::request_row,
       .button = RunButton::mailed, .shows_list2 = true},
      {.key = job::kBillItemsList, .layout = bill_items_list_layout, .run = RunKind::request_row,
       .button = RunButton::mailed, .shows_list2 = true},
      {.key = job::kVatCodesList, .layout = vat_codes_list_layout, .run = RunKind::request_row,
       .button = RunButton::mailed, .shows_list2 = true},
      {.key = job::kBillsList, .layout = bills_list_layout, .run = RunKind::request_row, .button = RunButton::mailed,
       .focus = kPeriod, .shows_list2 = true, .columns = kKindAndInterval},
      {.key = job::kQuantitiesList, .layout = quantities_list_layout, .run = RunKind::request_row,
       .button = RunButton::mailed, .shows_list2 = true, .columns = kKindAndInterval},
      // The payments list's fifth entry, the customers' situation, is -1 to the service.
      {.key = job::kPaymentsList, .layout = payments_list_layout, .run = RunKind::request_row,
       .button = RunButton::mailed, .shows_list2 = true,
       .columns = {.column1 = payments_entry(), .selection = Selection{{12, 13}}}},
      {.key = job::kMetersList, .layout = meters_list_layout, .run = RunKind::request_row, .button = RunButton::mailed,
       .shows_list2 = true, .columns = {.column1 = number_of(kLetters), .selection = Selection{{12, 13}}}},
      // The tax-registry file puts letters into the street and round columns.
      {.key = job::kTaxRegistryFile, .layout = tax_registry_file_layout, .run = RunKind::request_row,
       .button = RunButton::mailed, .shows_list2 = true,
       .columns = {.street = text_of(kCustomerState), .round = text_of(kPaymentChannel), .column1 = list_entry(),
                   .selection = Selection{{12, 13}}}},
      {.key = job::kAccountingMovements, .layout = accounting_movements_layout, .run = RunKind::request_row,
       .button = RunButton::mailed, .shows_list2 = true,
       .columns = {.street = zero(), .round = number_of(kStreet), .column1 = list_entry(),
                   .selection = Selection{{12, 13}}}},
      {.key = job::kCreditAndDebitList, .layout = credit_and_debit_list_layout, .run = RunKind::request_row,
       .button = RunButton::mailed, .focus = kCategory, .opening_note = "Tabulato credito/debito clienti"},

      // Queued lists and files the processing service keeps.
      {.key = job::kCustomersList, .layout = customers_list_layout, .run = RunKind::request_row, .focus = kCategory,
       .opening_note = "Tabulato anagrafica utenti:", .columns = kDatesAndLetters},
      {.key = job::kReadingsList, .layout = readings_list_layout, .run = RunKind::request_row, .focus = kRound,
       .opening_caption = "Richiesta al server del tabulato letture", .opening_note = "Tabulato letture:",
       .columns = kReadings},
      {.key = job::kReadingTerminalsFile, .layout = readings_list_layout, .run = RunKind::request_row,
       .focus = kRound, .opening_caption = "Richiesta al server del file per terminalini lettura",
       .opening_note = "File per terminalino lettura:", .columns = kReadings},

      // Queued bulk jobs, for the service that keeps Elabora.
      {.key = job::kBulkBilling, .layout = bulk_billing_layout, .run = RunKind::bulk_row,
       .button = RunButton::server_request, .columns = {.column1 = operator_code(), .selection = Selection{{8}}}},
      {.key = job::kPeriodDeletion, .layout = period_deletion_layout, .run = RunKind::bulk_row,
       .button = RunButton::server_request},
      {.key = job::kDueDateChange, .layout = due_date_change_layout, .run = RunKind::bulk_row,
       .button = RunButton::server_request, .focus = kPeriod, .columns = {.selection = Selection{{10, 11, 12}}}},
      // The arrears of one municipality go by its ISTAT code.
      {.key = job::kArrearsGeneration, .layout = arrears_generation_layout, .run = RunKind::bulk_row,
       .button = RunButton::server_request,
       .columns = {.street = number_of(kIstatCode), .selection = Selection{{8, 10, 12}}}},
      {.key = job::kDirectDebitCharges, .layout = direct_debit_charges_layout, .run = RunKind::bulk_row,
       .button = RunButton::server_request, .focus = kPeriod, .columns = {.selection = Selection{{10}}}},
      {.key = job::kRoundRenumbering, .layout = round_renumbering_layout, .run = RunKind::bulk_row,
       .button = RunButton::server_request, .focus = kPeriod},
  };
}

}  // namespace

std::span<const RequestJob> request_jobs() {
  // The table is built once, on the first call, and not changed afterwards, so spans and
  // references into it stay valid. make_table copies the shared column objects above, which hold
  // vectors set up at program start; a call from another file's static initializer could come
  // before they exist.
  static const std::vector<RequestJob> table = make_table();
  return table;
}

// The key pairs the request code with whether the job is queued, so one code can stand for two
// different jobs. A queued statement is built from a lookup with the flag set to true, whatever
// the mask shows.
const RequestJob& request_job(JobKey key) {
  const std::span<const RequestJob> jobs = request_jobs();
  const auto found = std::find_if(jobs.begin(), jobs.end(), [key](const RequestJob& job) { return job.key == key; });
  if (found != jobs.end()) return *found;
  // A job no caller opens: the design as it is, a plain row or no call.
  static const RequestJob kUnknownQueued{.run = RunKind::request_row};
  // Both fallbacks are static because the function returns a reference, which must outlive the
  // call.
  static const RequestJob kUnknownAtOnce{};
  // An unknown queued code still yields a usable job: its insert goes to Richieste with the
  // default columns, and RicCod carries the code from the run context, since the fallback itself
  // holds none. Callers get no sign that the lookup failed.
  return key.queued ? kUnknownQueued : kUnknownAtOnce;
}

}  // namespace tavrel::requests
