// How a job's layout is put onto the request mask, and every job's layout.
#pragma once

#include <string>

#include "app/requests/mask_layout.h"

namespace tavrel::requests {

class MaskSel;

// Shows and changes the layout's controls, hides every other one, sets the
// tab order, the lists' items and the help texts; `mail` is the operator's
// e-mail address for the banner.
void apply_layout(MaskSel& mask, const MaskLayout& layout, const std::string& mail);

// The jobs' faces, one file per family of jobs (layouts_*.cpp); the job
// table (request_jobs.h) says which job takes which.
MaskLayout billed_summary_layout();
MaskLayout payments_summary_layout();
MaskLayout accrual_summary_layout();
MaskLayout totals_to_date_layout();
MaskLayout invoice_layout();
MaskLayout credit_note_layout();
MaskLayout formal_notices_layout();
MaskLayout combined_loading_layout();
MaskLayout events_summary_layout();
MaskLayout streets_list_layout();
MaskLayout customers_list_layout();
MaskLayout bills_list_layout();
MaskLayout payments_list_layout();
MaskLayout bill_items_list_layout();
MaskLayout vat_codes_list_layout();
MaskLayout readings_list_layout();
MaskLayout quantities_list_layout();
MaskLayout bulk_billing_layout();
MaskLayout period_deletion_layout();
MaskLayout due_date_change_layout();
MaskLayout arrears_generation_layout();
MaskLayout direct_debit_charges_layout();
MaskLayout round_renumbering_layout();
MaskLayout meters_list_layout();
MaskLayout tax_registry_file_layout();
MaskLayout accounting_movements_layout();
MaskLayout credit_and_debit_list_layout();

}  // namespace tavrel::requests
