// The customer's page header values (see customer_header.h).
#include "app/printing/customer_header.h"

#include <cmath>

#include "app/records/data_form.h"

namespace tavrel::printing {
namespace {

using brenvox::controls::display_text;

// The customer form's fields the header reads.
namespace field {
// These numbers index the form's Fendrix1 fields, so a reordering of the customer form has to be
// followed here.
constexpr int kCode = 0, kName = 1, kHeaderReferenceDate = 4, kVatNumber = 7, kFiscalCode = 8, kMunicipality = 10,
              kStreet = 11, kHouseNumber = 12, kPostalCode = 13, kStaircase = 14, kInterior = 15;
}  // namespace field

}  // namespace

PageHeaderValues customer_page_header(const records::DataForm& customer_form, std::string_view kind) {
  auto value = [&customer_form](int i) { return display_text(customer_form.Fendrix1(i).valore()); };
  // Street and municipality are read through valdecod() rather than valore(), so the header gets
  // their descriptions and not the stored field values.
  auto description = [&customer_form](int i) { return customer_form.Fendrix1(i).valdecod(); };
  PageHeaderValues v;
  // A code that does not read as a number becomes 0 instead of stopping the print.
  v.number = std::int32_t(
      std::lround(brenvox::controls::to_number(customer_form.Fendrix1(field::kCode).valore()).value_or(0)));
  v.document_date = customer_form.Fendrix1(field::kHeaderReferenceDate).valore();
  v.name = value(field::kName);
  v.street = description(field::kStreet);
  v.house_number = value(field::kHouseNumber);
  v.staircase = value(field::kStaircase);
  v.interior = value(field::kInterior);
  v.postal_code = value(field::kPostalCode);
  v.municipality = description(field::kMunicipality);
  v.fiscal_code = value(field::kFiscalCode);
  v.vat_number = value(field::kVatNumber);
  v.kind = std::string(kind);
  // title_line knows no such word, so the page gets no title. Series, status, period and province
  // are not filled here and keep the defaults of PageHeaderValues.
  v.title_word = "Utenti";
  return v;
}

}  // namespace tavrel::printing
