// The contract, collection-change and closing bodies (see
// party_documents.h).
#include "app/printing/party_documents.h"

#include "app/printing/document_print.h"
#include "app/printing/print_formats.h"
#include "app/printing/print_script.h"
#include "controls/common/dal_literals.h"

namespace tavrel::printing {
namespace {

using brenvox::controls::quoted_text_literal;
using brenvox::controls::Decimal;
using brenvox::controls::kCentsScale;

constexpr std::string_view kContract = "Contratto";
constexpr const char* kMoneyPattern = "###,###,##0.00";

// Where a document's name block puts each value.
struct NameBlockPlaces {
  const char* birth_place;
  const char* birth_date;
  const char* recipient_name;
  const char* recipient_municipality;
  const char* recipient_postal_code;
  const char* recipient_street;
  const char* recipient_house_number;
  const char* recipient_staircase;
  const char* recipient_interior;
};
// The nine places are filled by position and all have the same type, so a swapped pair would still
// compile and print values in the wrong spot. Keep them in the order of the struct's members.
constexpr NameBlockPlaces kContractPlaces{"PT 100| 640|", "PT 250| 640|", "PT 40| 460|",
                                          "PT 80|420|",   "PT 300|420|",  "PT 40|440|",
                                          "PT 243|440|",  "PT 310|440|",  "PT 380|440|"};
constexpr NameBlockPlaces kClosingPlaces{"PT 100| 600|", "PT 250| 600|", "PT 40| 480|",
                                         "PT 80|440|",   "PT 300|440|",  "PT 40|460|",
                                         "PT 243|460|",  "PT 310|460|",  "PT 380|460|"};

void write_name_block(PrintScript& script, const NameBlockPlaces& at, const CustomerRow& c,
                      const PartyLookups& lookups) {
  script.write(at.birth_place + lookups.birth_place);
  // A birth date that is not set writes no line at all, whereas the texts below are written even
  // when they are empty.
  if (is_set_date(c.birth_date)) script.write(at.birth_date + date_pattern_text(c.birth_date));
  script.write(at.recipient_name + c.recipient_name);
  // The municipality is trimmed because the province follows it on the same line, and padding
  // would push the parenthesis away from the name.
  script.write(at.recipient_municipality + trimmed(lookups.recipient_municipality) + " (" +
               lookups.recipient_province + ")");
  script.write(at.recipient_postal_code + trimmed(c.recipient_postal_code));
  script.write(at.recipient_street + trimmed(c.recipient_street));
  script.write(at.recipient_house_number + trimmed(c.recipient_house_number));
  script.write(at.recipient_staircase + trimmed(c.recipient_staircase));
  script.write(at.recipient_interior + trimmed(c.recipient_interior));
}

// The annual minimum less the category's correction: a correction above 1
// is a quantity taken off, one up to 1 the share taken off.
Decimal corrected_minimum(const CustomerRow& c) {
  const Decimal minimum{c.annual_minimum, 0};
  const Decimal one{1, 0};
  // With a minimum of 120, a correction of 30 gives 120 - 30 = 90, and one of 0.25 gives 120 x
  // 0.75 = 90.00. Exactly 1 falls to the share branch and gives 0, so the comparison must stay
  // strict.
  if (sign(c.minimum_correction - one) > 0) return minimum - c.minimum_correction;
  return product(minimum, one - c.minimum_correction, kCentsScale);
}

void write_supply_block(DocumentPrint& print, const CustomerRow& c, const PartyLookups& lookups) {
  PrintScript& script = print.script;
  script.write("PT 100|580|" + print.state.CompanyRecord.AziRs);
  script.write("PT 310|560|" + c.use);
  script.write("PT 105|540|" + FormatRight(double(c.dwelling_units), "###,###"));
  script.write("PT 200|600|" + lookups.customer_type);
  // The use is written twice, once at 310|560 and again here beside the corrected minimum.
  script.write("PT 150|380|" + c.use);
  script.write("PT 450|380|" + FormatRight(corrected_minimum(c), "###,##0.00"));
  script.write("PT 150|400|" + c.meter_serial);
}

// One one-off amount of the contract with the column of its VAT code and
// the beginnings of its three boxes.
struct ContractAmount {
  const char* select;
  const char* from;
  const char* amount_box;
  const char* rate_box;
  const char* vat_box;
};
// WriteContractAmounts reads the result by column number: 1 the amount, 2 the rate, 4 the grouping
// letter. All three selects must keep that order. Each row joins tabiva through its own VAT code
// column, and its three boxes share one y: 300, 280 and 260.
constexpr ContractAmount kContractAmounts[] = {
    {"Select utimpor,tabiva.aliquo,utiva_1,tabiva.raggru ",
     "from ana__ute,tabiva where tabiva.codice=ana__ute.utiva_1  ", "TB 290|300|100|10|0|2|",
     "TB 390|300|40|10|0|2|", "TB 440|300|90|10|0|2|"},
    {"Select utdepca,tabiva.aliquo,utiva_2,tabiva.raggru ",
     "from ana__ute,tabiva where tabiva.codice=ana__ute.utiva_2  ", "TB 290|280|100|10|0|2|",
     "TB 390|280|40|10|0|2|", "TB 440|280|90|10|0|2|"},
    {"Select utpoliz,tabiva.aliquo,utiva_3,tabiva.raggru ",
     "from ana__ute,tabiva where tabiva.codice=ana__ute.utiva_3  ", "TB 290|260|100|10|0|2|",
     "TB 390|260|40|10|0|2|", "TB 440|260|90|10|0|2|"},
};

// The contract's sums: VAT, and the amounts by their VAT grouping letter
// (taxable "N", exempt "E", other "I"; any other letter adds to none).
struct ContractTotals {
  Decimal vat, taxable, exempt, other;

  void add(Decimal amount, Decimal amount_vat, const std::string& grouping) {
    // The VAT is added whatever the grouping letter is; the letter decides only which sum the
    // amount goes to.
    vat = vat + amount_vat;
    if (grouping == "N") taxable = taxable + amount;
    if (grouping == "E") exempt = exempt + amount;
    if (grouping == "I") other = other + amount;
  }
  Decimal amounts() const { return taxable + exempt + other; }
};

}  // namespace

// One query object serves all three lookups, so each result is copied into `found` before the next
// select replaces it. A lookup that fails leaves its members empty and does not stop the others.
// The birth place and the municipality are both looked up in ana__com by a quoted text code, the
// customer type in tipo by number.
PartyLookups ReadPartyLookups(DocumentPrint& print, const CustomerRow& customer) {
  DocumentQuery query = print.query();
  PartyLookups found;
  if (query.one_row("select codescr from ana__com where cocodic==" +
                    quoted_text_literal(customer.birth_place_code) + " for extract;"))
    found.birth_place = query.text(1);
  if (query.one_row("select descri from tipo where codice==" + std::to_string(customer.customer_type) +
                    " for extract;"))
    found.customer_type = query.text(1);
  if (query.one_row("select codescr,cosigpr from ana__com where cocodic==" +
                    quoted_text_literal(customer.recipient_municipality_code) + " for extract;")) {
    found.recipient_municipality = query.text(1);
    found.recipient_province = query.text(2);
  }
  return found;
}

// Only the contract gets the supply block; the other two share one set of places and add the end
// of supply. Their line at 150|520 is written even without a date, then with nothing after the
// place. Any other name writes nothing.
void WritePartyBlocks(DocumentPrint& print, std::string_view name, const CustomerRow& customer,
                      const PartyLookups& lookups) {
  if (name == kContract) {
    write_name_block(print.script, kContractPlaces, customer, lookups);
    write_supply_block(print, customer, lookups);
  } else if (name == "Esazione" || name == "Chiusura") {
    write_name_block(print.script, kClosingPlaces, customer, lookups);
    // A supply that has not ended has the zero date, which is not printed.
    print.script.write("PT 150|520|" + (is_set_date(customer.supply_end) ? date_pattern_text(customer.supply_end) : ""));
  }
}

// Each of the three amounts is queried, printed and added to the totals in one pass, and the
// totals are written after the loop. All three rows are printed even when their amounts are 0.
void WriteContractAmounts(DocumentPrint& print, std::int32_t customer_id) {
  DocumentQuery query = print.query();
  ContractTotals totals;
  for (const ContractAmount& row : kContractAmounts) {
    // A missing row reads as 0 and empty; the count does not matter.
    query.run(std::string(row.select) + row.from + "and ana__ute.iuteid==" + std::to_string(customer_id) +
              " for extract;");
    const Decimal amount = query.decimal(1);
    // Dividing by 100 for the percentage and multiplying by 100 for cents cancel out, so the
    // product's units can be taken as cents directly. An amount of 50.30 at 22 gives 1106.6,
    // rounded to 1107 units, which is 11.07.
    const Decimal rate = query.decimal(2);
    // The rate in percent times the amount is the VAT in cents, rounded
    // exactly to the nearest cent.
    const Decimal vat{product(rate, amount, 0).units, kCentsScale};
    // The VAT is added after it has been rounded, so the printed total equals the sum of the three
    // VAT figures printed above it.
    totals.add(amount, vat, query.text(4));
    print.script.write(row.amount_box + FormatRight(amount, kMoneyPattern));
    print.script.write(row.rate_box + display_decimal(rate));
    print.script.write(row.vat_box + FormatRight(vat, kMoneyPattern));
  }
  // This total is the sum of the taxable, exempt and other amounts; the last line adds the VAT
  // total to it.
  print.script.write("TB 290|240|100|10|0|2|" + FormatRight(totals.amounts(), kMoneyPattern));
  print.script.write("TB 440|240|90|10|0|2|" + FormatRight(totals.vat, kMoneyPattern));
  print.script.write("TB 350|210|150|15|0|2|" + FormatRight(totals.amounts() + totals.vat, kMoneyPattern));
}

}  // namespace tavrel::printing
