// The texts of an installment plan's hand-over (see installment_batch.h).
#include "app/customers/installment_batch.h"

#include <cstdint>

#include "controls/common/decimal_number.h"
#include "controls/common/dal_literals.h"
#include "controls/common/form_value.h"

namespace tavrel::customers::installment_batch {

namespace {

using brenvox::controls::Decimal;

// The plan grid's columns.
namespace plan_column {
// Positions count from 0 in the cells handed to plan_row. Position 4, the interest, has no
// constant because plan_row does not send it.
inline constexpr int kPeriod = 0;
inline constexpr int kInstallment = 1;
inline constexpr int kDueDate = 2;
inline constexpr int kAmount = 3;
inline constexpr int kArrearsItem = 5;
inline constexpr int kArrearsVat = 6;
inline constexpr int kArrearsTaxable = 7;
inline constexpr int kInterestItem = 8;
inline constexpr int kInterestVat = 9;
inline constexpr int kInterestTaxable = 10;
}  // namespace plan_column

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The cell's number to the nearest whole number, ties to the even one, as
// the plan procedure's small-integer columns take it.
std::int64_t whole_number(std::string_view cell) {
  std::string text(cell);
  const double value = brenvox::controls::parse_italian_number(text);
  // A value that round_to_long cannot turn into a whole number becomes 0, so a bad cell does not
  // stop the row.
  return brenvox::controls::round_to_long(value).value_or(0);
}

Decimal amount(std::string_view cell) { return brenvox::controls::decimal_of_italian_text(cell); }

std::string zero_led(Decimal value) { return brenvox::controls::zero_led_text(value); }
// Goes through a decimal of scale 0 so that whole numbers and amounts are written by the same
// routine.
std::string zero_led(std::int64_t whole) { return zero_led(Decimal{whole, 0}); }

}  // namespace

const std::vector<std::string>& cursor_declarations() {
  // The second select gives mbr its eleven columns by renaming columns of testboll, several of
  // them used more than once. Their order is the order in which plan_row lists its values, so a
  // change to one needs the same change in the other. The declarations come first because the
  // selects fill cursors that must already exist.
  static const std::vector<std::string> texts{
      "declare cursor blp;",
      "declare cursor mbr;",
      "select blidpro from testboll where $false into blp for extract;",
      "select bl_mese as mese,bl_mese as rata,bl_anno,bldatsc,bltotbo as credito,blidpro as codmor,bltotbo as "
      "impmor,blidpro as ivamor,blidpro as codint,bltotbo as impint,blidpro as ivaint from testboll where $false "
      "into mbr for extract;",
  };
  return texts;
}

const std::vector<std::string>& cursor_removals() {
  static const std::vector<std::string> texts{"undeclare blp;", "undeclare mbr;"};
  return texts;
}

std::optional<std::string> bill_row(std::string_view bill_id_cell) {
  const Decimal id = amount(bill_id_cell);
  // Tells a real bill id from blank and total cells: "1.234" gives "$insertrow(blp,1234);", while
  // "0" or an empty cell gives no statement at all.
  if (brenvox::controls::sign(id) <= 0) return std::nullopt;
  return "$insertrow(blp," + brenvox::controls::plain_decimal_text(id) + ");";
}

std::string plan_row(const std::vector<std::string>& cells) {
  // A row with fewer cells than the plan has columns reads the absent ones as empty instead of
  // reaching past the end of the vector.
  auto cell = [&cells](int c) -> std::string_view {
    return std::size_t(c) < cells.size() ? std::string_view(cells[std::size_t(c)]) : std::string_view();
  };
  // The grid shows the due date as dd/mm/yyyy.
  const std::string due = trimmed(cell(plan_column::kDueDate));
  const std::string year = due.size() >= 4 ? due.substr(due.size() - 4) : due;
  // "15/01/2027" is cut into "15", "01" and "2027" and sent as "15012027"; the year also goes in
  // alone as the third value. The length tests keep substr from throwing on a short or empty date.
  const std::string due_digits = due.substr(0, 2) + (due.size() > 3 ? due.substr(3, 2) : "") + year;
  const Decimal arrears = amount(cell(plan_column::kArrearsTaxable));
  // Listed in the column order of mbr, not of the grid: for the arrears and the interest the
  // taxable amount comes before the VAT, while the grid has the VAT first. With an amount of
  // "110,00" and arrears of "10,00", the principal sent is 100.
  const std::vector<std::string> values{
      std::to_string(whole_number(cell(plan_column::kPeriod))),
      std::to_string(whole_number(cell(plan_column::kInstallment))),
      std::to_string(whole_number(year)),
      brenvox::controls::quoted_text_literal(due_digits),
      zero_led(amount(cell(plan_column::kAmount)) - arrears),
      zero_led(whole_number(cell(plan_column::kArrearsItem))),
      zero_led(arrears),
      zero_led(whole_number(cell(plan_column::kArrearsVat))),
      zero_led(whole_number(cell(plan_column::kInterestItem))),
      zero_led(amount(cell(plan_column::kInterestTaxable))),
      zero_led(whole_number(cell(plan_column::kInterestVat))),
  };
  std::string text = "$insertrow(mbr";
  for (const std::string& value : values) text += "," + value;
  return text + ");";
}

std::optional<std::string> generation_call(std::string_view customer_id, std::string_view today,
                                           std::string_view user) {
  // The id stands unquoted in the call, so it has to pass as a number first; the date and the user
  // go in as quoted literals.
  const std::optional<std::string> id = brenvox::controls::dal_number_literal(customer_id);
  if (!id) return std::nullopt;
  return "GeneraRate(mbr,blp," + *id + "," + brenvox::controls::quoted_text_literal(today) + "," +
         brenvox::controls::quoted_text_literal(user) + ");";
}

}  // namespace tavrel::customers::installment_batch
