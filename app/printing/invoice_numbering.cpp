// Invoice numbering and document registration (see invoice_numbering.h).
#include "app/printing/invoice_numbering.h"

#include "app/printing/document_query.h"
#include "app/printing/print_formats.h"
#include "app/records/checked_statement.h"
#include "controls/common/dal_literals.h"

namespace tavrel::printing {
namespace {

using brenvox::controls::quoted_text_literal;
using brenvox::controls::Decimal;

}  // namespace

std::int32_t NextInvoiceNumber(DocumentQuery& query, std::string_view series, std::string_view year) {
  // The series comes from the bill's row; as a literal it cannot end the
  // quotes around it.
  const std::string text =
      trimmed(series).empty()
          ? "select max(blnumfa) from testboll where (blalffa='' or blalffa is null) and bldatem >= '0101" +
                std::string(year) + "';"
          : "select max(blnumfa) from testboll where blalffa=" + quoted_text_literal(series) +
                " and bldatem >= '0101" + std::string(year) + "';";
  if (query.run(text) != 1) return 0;
  return query.whole(1) + 1;
}

AccountMovement movement_of(const records::CompanyFields& company, std::string_view kind, Decimal amount) {
  // The database keeps credit notes and losses with a negative total; the
  // credit they post is their magnitude negated, whichever sign they carry.
  if (kind == "N" && company.azcaunot > 0) return {company.azcaunot, -abs(amount)};
  if (kind == "Y" && company.azcauper > 0) return {company.azcauper, -abs(amount)};
  if ((kind == "B" || kind == "P") && company.azcaufat > 0) return {company.azcaufat, amount};
  return {};
}

std::optional<std::int32_t> RegisterBillDocument(DocumentQuery& query, const records::CompanyFields& company,
                                                 std::int16_t operator_code, const BillRegistration& bill) {
  const AccountMovement movement = movement_of(company, bill.kind, bill.amount);
  const std::string call = "RegistraDocumento(" + std::to_string(bill.bill_id) + "," +
                           quoted_text_literal(bill.series) + "," + std::to_string(bill.year) + ",'" +
                           dal_date_text(bill.issue_date) + "'," + quoted_text_literal(bill.kind) + "," +
                           std::to_string(movement.reason) + "," + plain_decimal_text(movement.amount) + "," +
                           std::to_string(bill.customer_id) + "," + std::to_string(operator_code) + ");";
  // Run at once and checked: the control shows the database's reason when
  // the registration is refused.
  if (!records::run_checked(query.control(), call)) return std::nullopt;
  if (!query.one_row("select blnumfa from testboll where blidpro==" + std::to_string(bill.bill_id) + ";"))
    return std::nullopt;
  const std::int32_t number = query.whole(1);
  if (number <= 0) return std::nullopt;
  return number;
}

}  // namespace tavrel::printing
