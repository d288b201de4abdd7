// The first print of a bill document (see first_print.h).
#include "app/printing/first_print.h"


#include "app/printing/document_print.h"
#include "app/printing/invoice_numbering.h"
#include "app/printing/print_formats.h"
#include "app/records/record_messages.h"
#include "platform/forms/application.h"

namespace tavrel::printing {
namespace {

using brenvox::controls::FormValue;

// Any letter without a word of its own, "B" and "P" among them, is called an invoice.
const char* kind_word(const std::string& kind) {
  if (kind == "N") return "nota di credito";
  if (kind == "X") return "rata";
  if (kind == "Y") return "perdita su credito";
  return "fattura";
}

}  // namespace

FirstPrintOutcome ConfirmFirstPrint(DocumentPrint& print, const BillHeader& bill) {
  // Starts from the stored number and date, which is what a reprint shows unchanged.
  FirstPrintOutcome outcome{bill.number, bill.issue_date, "", false};
  if (bill.number != 0) {
    outcome.status = kReprint;
    return outcome;
  }
  // The numbering year follows today's date, not the year of the billing period, which can be an
  // earlier one.
  outcome.issue_date = print.today();
  const std::int16_t year = std::int16_t(outcome.issue_date.as_date_parts().year);
  DocumentQuery query = print.query();
  // This number is only a forecast for the question; nothing reserves it while the operator
  // decides.
  const std::int32_t candidate = NextInvoiceNumber(query, bill.series, std::to_string(year));
  // An installment is asked about with its due date, as its page will show it, but it is still
  // registered with today's date and year.
  const FormValue& shown_date = bill.kind == "X" ? bill.due_date : outcome.issue_date;
  const std::string question = std::string("Confermi emissione ") + kind_word(bill.kind) + std::to_string(candidate) +
                               "/" + bill.series + " del " + date_pattern_text(shown_date) + " ?";
  // Set before the question so that a refusal and a failed registration both return the same
  // outcome: number 0, test print, not registered.
  outcome.number = 0;
  outcome.status = kTestPrint;
  if (records::ask(print.app, question, brenvox::MsgButtons::ok_cancel) != brenvox::MsgAnswer::ok) return outcome;

  const std::optional<std::int32_t> number =
      RegisterBillDocument(query, print.state.CompanyRecord, print.state.OperatorCode,
                           {bill.id, bill.series, year, outcome.issue_date, bill.kind, bill.total, bill.customer_id});
  if (!number) {
    records::tell(print.app, "Il documento non \xE8 stato numerato: viene stampato come prova di stampa.");
    return outcome;
  }
  // Another workstation may have taken the number asked about meanwhile;
  // the document gets the next free one, and the operator hears which.
  if (*number != candidate)
    records::tell(print.app, "Il numero " + std::to_string(candidate) + "/" + bill.series +
                                 " \xE8 stato dato nel frattempo ad un altro documento: questo ha il numero " +
                                 std::to_string(*number) + "/" + bill.series + ".");
  // The stored number replaces the forecast: if 57 was asked about and 58 was stored, the page
  // shows 58. The empty status keeps the header from printing a status word, and registered makes
  // WriteDocumentBody refresh the customer form.
  outcome.number = *number;
  outcome.status.clear();
  outcome.registered = true;
  return outcome;
}

}  // namespace tavrel::printing
