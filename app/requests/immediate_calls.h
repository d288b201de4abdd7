// The calls of the stored procedures that the request mask's jobs run at
// once, built from the mask's values alone: the summaries (Richiesta,
// Ricincas, Ricext, CreditoAData, REventi), the jobs on the open customer
// (Ciclo, Nota or RCredito, Combinato) and the count and selection of the
// formal notices (ContDiff, ExtDiff). Typed texts go in as quoted literals
// with their quotes doubled; a number field whose text is no number gives
// an empty argument.
#pragma once

#include <string>

#include "app/requests/mask_entries.h"

namespace tavrel::requests {

// What the jobs on the open customer read of the customer form.
struct OpenCustomerValues {
  std::string key;      // the text of its key field, the customer's id
  std::string bill_id;  // the chosen bill's id cell (credit note only)
};

// The call of the job run at once in context.request_code, as its row of
// the job table builds it; empty for a job without a call, for a credit
// note with neither kind ticked and for an invoice without a customer id.
std::string immediate_call(const MaskEntries& entries, const RunContext& context,
                           const OpenCustomerValues& customer = {});

// The jobs' calls, as the job table names them.
std::string billed_summary_call(const MaskEntries&, const RunContext&, const OpenCustomerValues&);
std::string payments_summary_call(const MaskEntries&, const RunContext&, const OpenCustomerValues&);
std::string accrual_summary_call(const MaskEntries&, const RunContext&, const OpenCustomerValues&);
std::string totals_to_date_call(const MaskEntries&, const RunContext&, const OpenCustomerValues&);
std::string events_summary_call(const MaskEntries&, const RunContext&, const OpenCustomerValues&);
std::string invoice_call(const MaskEntries&, const RunContext&, const OpenCustomerValues&);
std::string credit_note_call(const MaskEntries&, const RunContext&, const OpenCustomerValues&);
std::string combined_loading_call(const MaskEntries&, const RunContext&, const OpenCustomerValues&);

// The count of the formal notices (ContDiff), a cursor call.
std::string notice_count_call(const MaskEntries& entries);

// The selection of the formal notices (ExtDiff), a cursor call.
std::string notice_selection_call(const MaskEntries& entries);

}  // namespace tavrel::requests
