// The cash desk's open-bill texts (see open_bill_lines.h).
#include "app/customers/open_bill_lines.h"

#include "app/customers/customer_indexes.h"
#include "app/printing/print_formats.h"
#include "controls/common/form_value.h"
#include "platform/forms/grid.h"

namespace tavrel::customers {

namespace {

using brenvox::controls::Decimal;

constexpr std::string_view kAmountPattern = "#,##0.#0";
constexpr std::size_t kAmountWidth = 10;

// Trimmed first, so that the padding and cutting count only the text itself.
std::string cell(const brenvox::forms::Grid& bills, int row, int col) {
  return printing::trimmed(bills.cell(row, col));
}

Decimal cell_amount(const brenvox::forms::Grid& bills, int row, int col) {
  return brenvox::controls::decimal_of(brenvox::controls::FormValue::text(bills.cell(row, col)));
}

std::string amount_column(Decimal amount) {
  return right_aligned(brenvox::controls::format_decimal(amount, kAmountPattern), kAmountWidth) + "|";
}

}  // namespace

// The end of the text survives the cut: "1234567" at width 5 becomes "34567", while "42" gets
// three blanks in front.
std::string right_aligned(std::string_view text, std::size_t n) {
  if (text.size() >= n) return std::string(text.substr(text.size() - n));
  return std::string(n - text.size(), ' ') + std::string(text);
}

std::string left_aligned(std::string_view text, std::size_t n) {
  if (text.size() >= n) return std::string(text.substr(0, n));
  return std::string(text) + std::string(n - text.size(), ' ');
}

// Row 0 of the grid holds the titles. The titles of columns 4 to 6 are not padded and take their
// own width; "da pagare" heads the amount due, which is no grid column.
std::string open_bills_header(const brenvox::forms::Grid& bills) {
  auto t = [&bills](int col) { return cell(bills, 0, col); };
  return "   " + left_aligned(t(0), 20) + " " + right_aligned(t(1), 5) + " " + right_aligned(t(2), 7) + " " +
         left_aligned(t(3), 4) + " " + t(4) + "  " + t(5) + "  " + t(6) + " " + right_aligned(t(7), 13) + " " +
         right_aligned(t(8), 10) + " " + right_aligned(t(9), 10) + right_aligned("da pagare", 10);
}

// An amount of 120,50 with a credit of 20,00 and 50,00 paid leaves 50,50 due.
Decimal bill_row_due(const brenvox::forms::Grid& bills, int row) {
  return cell_amount(bills, row, bills_column::kAmount) - cell_amount(bills, row, bills_column::kCredit) -
         cell_amount(bills, row, bills_column::kPaid);
}

std::int32_t bill_row_id(const brenvox::forms::Grid& bills, int row) {
  // With 0 decimals the units are the whole number itself, so "1234" gives 1234.
  const Decimal id = brenvox::controls::decimal_of(brenvox::controls::FormValue::text(bills.cell(row, bills_column::kBillId)), 0);
  return std::int32_t(id.units);
}

std::string open_bill_line(const brenvox::forms::Grid& bills, int row, Decimal due) {
  auto t = [&bills, row](int col) { return cell(bills, row, col); };
  // The ten dots are as wide as the padded text, so an empty cell does not shift the columns after
  // it.
  const std::string paid_on = t(6).empty() ? ".........." : left_aligned(t(6), 10);
  return left_aligned(t(0), 20) + " |" + right_aligned(t(1), 5) + "|" + right_aligned(t(2), 7) + "|" +
         left_aligned(t(3), 1) + "  |" + t(4) + "|" + t(5) + "|" + paid_on + "|" + right_aligned(t(7), 10) + "|" +
         right_aligned(t(8), 10) + "|" + right_aligned(t(9), 10) + "|" + amount_column(due);
}

// Relies on the line already ending in "|"; the amount adds a twelfth field of ten characters and
// its own "|".
std::string receipt_line(const std::string& open_bill_line, Decimal collected) {
  return open_bill_line + amount_column(collected);
}

}  // namespace tavrel::customers
