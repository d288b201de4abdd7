// The body of a document (see document_body.h).
#include "app/printing/document_body.h"

#include "app/printing/bill_document.h"
#include "app/printing/bill_sections.h"
#include "app/printing/document_print.h"
#include "app/printing/first_print.h"
#include "app/printing/party_documents.h"
#include "app/printing/print_formats.h"
#include "app/records/data_form.h"
#include "app/records/open_form.h"
#include "app/records/save_record.h"
#include "platform/forms/application.h"

namespace tavrel::printing {
namespace {

using brenvox::controls::FormValue;

constexpr std::string_view kBill = "Fattura";
constexpr std::string_view kContract = "Contratto";

// The customer and supply values every kind's heading shows.
void fill_customer_values(const CustomerRow& c, PageHeaderValues& v) {
  v.name = c.name;
  v.street = c.street;
  v.house_number = c.house_number;
  v.staircase = c.staircase;
  v.interior = c.interior;
  v.postal_code = c.postal_code;
  v.municipality = c.municipality;
  v.province = c.province;
  v.fiscal_code = c.fiscal_code;
  v.vat_number = c.vat_number;
  v.annual_minimum = c.annual_minimum;
  v.use = c.use;
  // write_customer_lines compares this value with 1 to decide between "Minimo annuo: No" and the
  // annual minimum itself.
  v.minimum_correction = approximate(c.minimum_correction);
  v.dwelling_units = c.dwelling_units;
  v.supply_note = c.supply_note;
}

PageHeaderValues bill_page(const BillDocument& doc, const FirstPrintOutcome& outcome) {
  PageHeaderValues v;
  // Number and status come from the outcome, not from doc.bill: the bill was read before it was
  // numbered, so its own number is still 0 on a first print.
  v.number = outcome.number;
  v.series = doc.bill.series;
  // An installment is dated by its due date.
  v.document_date = doc.bill.kind == "X" ? doc.bill.due_date : outcome.issue_date;
  fill_customer_values(doc.customer, v);
  v.status = outcome.status;
  // This is the page's layout, not the bill's kind letter. Credit notes, installments and losses
  // share the "Fattura" layout and differ by title_word.
  v.kind = kBill;
  v.title_word = doc.title_word;
  v.customer_code = doc.bill.customer_code;
  v.period = doc.period_description + " " + std::to_string(doc.bill.year);
  v.due_date = doc.bill.due_date;
  return v;
}

PageHeaderValues party_page(std::string_view name, const CustomerRow& customer) {
  PageHeaderValues v;
  // Customer documents have no number of their own: the customer's position stands in its place,
  // and the supply start in place of the document date.
  v.number = customer.position;
  v.document_date = customer.supply_start;
  fill_customer_values(customer, v);
  v.kind = name;
  v.due_date = zero_date();
  return v;
}

// The customer's category is the one valid on the last day of the billing
// period, when the period has its dates.
FormValue reference_date(const DocumentPrint& print, const BillDocument& doc) {
  // Both ends must be set for the period to count; with only one of them the category is looked up
  // as of today.
  if (is_set_date(doc.period_start) && is_set_date(doc.period_end)) return doc.period_end;
  return print.today();
}

// The customer form shows the number just given.
void refresh_customer_form(records::ModuleState& state) {
  // The cast also gives null when no customer form is open, and then there is nothing to refresh.
  auto* form = dynamic_cast<records::DataForm*>(state.OpenCustomerForm);
  if (!form) return;
  records::OpenForm(*form, false, state.CustomerSortString);
  records::RefreshRecord(*form);
}

}  // namespace

// Reads first, then numbers, then draws: the header shows the number and status, so
// ConfirmFirstPrint has to finish before WritePageHeader. An early return is harmless to the
// script's structure, since PrintDocument writes the closing "ET" itself.
void WriteDocumentBody(DocumentPrint& print, std::string_view name, std::int32_t doc_id) {
  DocumentQuery query = print.query();
  const bool bill = name == kBill;
  BillDocument doc;
  std::int32_t customer_id = doc_id;
  if (bill) {
    // Has to precede ReadCustomerRow, because for a bill doc_id is not a customer id: the customer
    // comes from the bill's row.
    ReadBill(query, doc_id, lists_area(print.site.installments_as_invoices_areas, print.state.CurrentArea), doc);
    customer_id = doc.bill.customer_id;
  }
  const FormValue on = bill ? reference_date(print, doc) : print.today();
  // Leaving here, before ConfirmFirstPrint, means that a bill whose customer row is not found is
  // neither asked about nor numbered.
  if (!ReadCustomerRow(query, customer_id, on, doc.customer)) return;

  PartyLookups lookups;
  if (!bill) lookups = ReadPartyLookups(print, doc.customer);
  FirstPrintOutcome outcome;
  if (bill) outcome = ConfirmFirstPrint(print, doc.bill);

  doc.page = bill ? bill_page(doc, outcome) : party_page(name, doc.customer);
  WritePageHeader(print.script, print.state.CompanyRecord, doc.page);
  if (bill) {
    WriteReadingsHistory(print, doc);
    // The same sums go to WriteBillLines and then to WriteVatSummary, so the lines must be written
    // before the summary.
    VatSums sums;
    WriteBillLines(print, doc, sums);
    WriteVatSummary(print, doc, sums);
  } else {
    WritePartyBlocks(print, name, doc.customer, lookups);
    // The amounts are written unless the contract template's options set index 1 to something
    // other than 0.
    if (name == kContract && print.options[1] == 0) WriteContractAmounts(print, doc_id);
  }
  // Only a number given during this print changes what the form shows. Reprints, test prints and
  // customer documents leave registered false.
  if (outcome.registered) refresh_customer_form(print.state);
}

}  // namespace tavrel::printing
