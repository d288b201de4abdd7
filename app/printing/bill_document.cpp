// What a document's body reads before it draws (see bill_document.h).
#include "app/printing/bill_document.h"

#include <string>

#include "app/printing/document_query.h"
#include "app/printing/print_formats.h"

namespace tavrel::printing {
namespace {

using brenvox::controls::FormValue;

// The columns of testboll as "select *" lists them.
namespace bill_column {
// Fills a BillDocument and a CustomerRow from the database through a DocumentQuery, whose values
// are read by column position from the row just fetched. ReadBill reads the header first, since
// the period and the reference are looked up by codes found in it; ReadCustomerRow is a separate
// query for a customer on a given date. Dates are set to zero before each of ReadBill's lookups,
// so a missing row leaves a defined date. These positions follow the table's own column order, so
// a column added before the last of them would shift the reads.
constexpr int kPeriod = 1, kYear = 2, kCustomerCode = 3, kNumber = 4, kSeries = 5, kDueDate = 6, kIssueDate = 8,
              kKind = 12, kTotal = 13, kReference = 17, kConsumptionBill = 18, kCustomerId = 19, kCredit = 20;
}

// Any other kind, an empty one or "P" included, is titled "Fattura".
const char* title_word_of(const std::string& kind) {
  if (kind == "N") return "Nota";
  if (kind == "X") return "Rata";
  if (kind == "Y") return "Perdita";
  return "Fattura";
}

void read_header(DocumentQuery& query, std::int32_t id, BillHeader& bill) {
  // The id and both dates are set before the query, so a bill that is not found still carries
  // them; its other fields keep what the document held.
  bill.id = id;
  bill.due_date = bill.issue_date = zero_date();
  if (!query.one_row("select * from testboll where blidpro==" + std::to_string(id) + ";")) return;
  using namespace bill_column;
  bill.period_code = std::int16_t(query.whole(kPeriod));
  bill.year = std::int16_t(query.whole(kYear));
  bill.customer_code = query.whole(kCustomerCode);
  bill.number = query.whole(kNumber);
  bill.series = query.text(kSeries);
  bill.due_date = query.date(kDueDate);
  bill.issue_date = query.date(kIssueDate);
  bill.kind = query.text(kKind);
  bill.total = query.decimal(kTotal);
  bill.reference_id = query.whole(kReference);
  bill.consumption_bill_id = query.whole(kConsumptionBill);
  bill.customer_id = query.whole(kCustomerId);
  bill.credit = query.decimal(kCredit);
}

// Uses the header's period code, so read_header must come first. When the period is not found, the
// description is left as it was and the dates stay zero.
void read_period(DocumentQuery& query, BillDocument& doc) {
  doc.period_start = doc.period_end = zero_date();
  if (query.one_row("select descri, datin, datfi from perio where codice==" + std::to_string(doc.bill.period_code) +
                    " for extract;")) {
    doc.period_description = trimmed(query.text(1));
    doc.period_start = query.date(2);
    doc.period_end = query.date(3);
  }
}

void read_reference(DocumentQuery& query, BillDocument& doc) {
  doc.reference.date = zero_date();
  // Only a bill of kind "N" with a positive reference id names another bill; for the rest just the
  // zero date is set.
  if (doc.bill.kind != "N" || doc.bill.reference_id <= 0) return;
  if (!query.one_row("select bl_mese,blnumfa,blalffa,bldatem from testboll where blidpro==" +
                     std::to_string(doc.bill.reference_id) + ";"))
    return;
  // These numbers follow the short select above, not bill_column.
  doc.reference.period_code = std::int16_t(query.whole(1));
  doc.reference.number = query.whole(2);
  doc.reference.series = query.text(3);
  doc.reference.date = query.date(4);
}

}  // namespace

void ReadBill(DocumentQuery& query, std::int32_t id, bool installments_as_invoices, BillDocument& doc) {
  read_header(query, id, doc.bill);
  read_period(query, doc);
  // Some work areas print and register their installments as invoices.
  if (installments_as_invoices && doc.bill.kind == "X") doc.bill.kind = "P";
  // Taken after the kind may have changed: an installment turned from "X" to "P" is titled
  // "Fattura" instead of "Rata".
  doc.title_word = title_word_of(doc.bill.kind);
  read_reference(query, doc);
}

bool ReadCustomerRow(DocumentQuery& query, std::int32_t customer_id, const FormValue& reference_date, CustomerRow& row) {
  // The date picks the category row valid on that day, both ends included: cadatin <= d <=
  // cadatfi.
  const std::string d = dal_date_text(reference_date);
  const std::string text =
      "Select ututent,utSitci,utSitsc,utsitin,ut__Cap,utcodfi,utpiva, CODESCR,COSIGPR,STDESCR,cadescr,utposiz,"
      "utdatin,utdatna,utcodco,uttipo,utncond,reutent,reindir,re__civ,rescala,reinter,re__cap,recomun,utminim,"
      "utdatfi,utmatco,cacormin,utultrag from Ana__Ute,ana__com,ana__str,mov__cat where iuteid==" +
      std::to_string(customer_id) +
      " and ( ana__com.cocodic == utsitco) and ( ana__str.stcodic == ut_sito)  and (( mov__cat.cacodic == utcateg)"
      " and (mov__cat.cadatfi>='" + d + "') and (mov__cat.cadatin<='" + d + "')) for extract; ";
  // The municipality, street and category are joined by equality, so a customer lacking any of
  // them yields no row. The function then returns false with row untouched.
  if (!query.one_row(text)) return false;
  // The numbers from 1 to 29 follow the select list, so a column added in its middle means
  // renumbering the reads after it.
  row.name = query.text(1);
  row.house_number = query.text(2);
  row.staircase = query.text(3);
  row.interior = query.text(4);
  row.postal_code = query.text(5);
  row.fiscal_code = query.text(6);
  row.vat_number = query.text(7);
  row.municipality = query.text(8);
  row.province = query.text(9);
  row.street = query.text(10);
  // The use, like the minimum correction in column 28, comes from the category row and so depends
  // on the reference date.
  row.use = query.text(11);
  row.position = query.whole(12);
  row.supply_start = query.date(13);
  row.birth_date = query.date(14);
  row.birth_place_code = query.text(15);
  row.customer_type = query.whole(16);
  row.dwelling_units = query.whole(17);
  row.recipient_name = query.text(18);
  row.recipient_street = query.text(19);
  row.recipient_house_number = query.text(20);
  row.recipient_staircase = query.text(21);
  row.recipient_interior = query.text(22);
  row.recipient_postal_code = query.text(23);
  // Stays a code, because the join to ana__com resolves only the municipality of the supply.
  row.recipient_municipality_code = query.text(24);
  row.annual_minimum = query.whole(25);
  row.supply_end = query.date(26);
  row.meter_serial = query.text(27);
  row.minimum_correction = query.decimal(28);
  row.supply_note = query.text(29);
  return true;
}

}  // namespace tavrel::printing
