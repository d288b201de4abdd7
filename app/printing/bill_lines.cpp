// The middle of a bill: one row per metering period, each group of rows
// headed by its period and followed by the bill lines of its group, then
// the credit note's reference to its bill, the ungrouped lines (which also
// gather the VAT sums) and the footnote that explains the " (*)" mark (see
// bill_sections.h).
#include <string>
#include <vector>

#include "app/printing/bill_line_area.h"
#include "app/printing/bill_line_tables.h"
#include "app/printing/bill_sections.h"
#include "app/printing/document_print.h"
#include "app/printing/print_formats.h"
#include "app/printing/print_script.h"
#include "controls/common/number_pattern.h"

namespace tavrel::printing {
namespace {

using brenvox::controls::format_number;
using brenvox::controls::Decimal;

constexpr std::string_view kCreditNoteKind = "N";
constexpr std::string_view kQuantityMask = "#,###,##0.00", kPriceMask = "###,##0.000000",
                           kAmountMask = "###,###,##0.00";
constexpr std::string_view kConsumptionMask = "###,##0.00", kReadingMask = "###,###";
// The characters of a line's description that fit before the unit column.
constexpr std::size_t kDescriptionLength = 42;
constexpr int kTextX = 30;  // headings, descriptions, reference and footnote

// The columns of a consumption row.
namespace row_x {
constexpr int kMeterColumn = 43, kMinimum = 115, kPreviousReading = 190, kPreviousDate = 255, kCurrentReading = 335,
              kCurrentDate = 395, kConsumption = 480, kDays = 550;
}
// The columns of a bill line; the rate stands in the blank cells ahead of
// the right-aligned VAT amount.
namespace line_x {
constexpr int kDescription = 30, kUnit = 235, kQuantity = 260, kPrice = 320, kAmount = 380, kRate = 470,
              kVat = 470, kVatCode = 550;
}

class BillLinesWriter {
 public:
  BillLinesWriter(DocumentPrint& print, const BillDocument& bill, VatSums& sums)
      : script_(print.script), bill_(bill), sums_(sums), query_(print.query()), area_(print, bill) {}

  void write() {
    rows_ = ReadConsumptionRows(query_, bill_.bill.consumption_bill_id);
    lines_ = ReadBillLines(query_, bill_.bill.id);
    for (std::size_t i = 0; i < rows_.size(); ++i) write_consumption_row(i);
    sums_ = VatSums{};
    write_reference();
    write_ungrouped_lines();
    if (footnote_) script_.write_text(kTextX, area_.next_line_y(), " (*) = importo precedentemente addebitato");
  }

 private:
  void write_consumption_row(std::size_t i) {
    const ConsumptionRow& row = rows_[i];
    const int y = area_.take_consumption_row();
    script_.write_text(row_x::kMeterColumn, y, row.estimate ? "  (stimato)" : trimmed(row.meter_serial));
    if (row.minimum != 0) script_.write_text(row_x::kMinimum, y, format_number(row.minimum, kConsumptionMask));
    if (row.previous_reading != 0)
      script_.write_text(row_x::kPreviousReading, y, format_number(row.previous_reading, kReadingMask));
    if (is_set_date(row.previous_date))
      script_.write_text(row_x::kPreviousDate, y, date_pattern_text(row.previous_date));
    if (row.current_reading != 0)
      script_.write_text(row_x::kCurrentReading, y, format_number(row.current_reading, kReadingMask));
    if (is_set_date(row.current_date)) script_.write_text(row_x::kCurrentDate, y, date_pattern_text(row.current_date));
    if (row.consumption != 0)
      script_.write_text(row_x::kConsumption, y, format_number(row.consumption, kConsumptionMask));
    if (is_set_date(row.previous_date) && is_set_date(row.current_date)) {
      const double days = row.current_date.as_date_serial() - row.previous_date.as_date_serial() + 1;
      script_.write_text(row_x::kDays, y, format_number(days, kReadingMask));
    }
    if (trimmed(row.group_key).empty() || !is_set_date(row.previous_date)) return;
    write_heading(i);
    if (closes_group(i)) write_grouped_lines(row);
  }

  void write_heading(std::size_t i) {
    const ConsumptionRow& row = rows_[i];
    const std::string dates = date_pattern_text(row.previous_date) + " al " + date_pattern_text(row.current_date);
    std::string text;
    if (i > 0 && trimmed(rows_[i - 1].group_key) == trimmed(row.group_key)) {
      text = "e dal " + dates;
    } else if (row.estimate) {
      text = "Acconto      dal " + dates;
    } else if (row.period_code == bill_.bill.period_code) {
      text = "Fatturazione dal " + dates;
    } else {
      text = "Conguaglio   dal " + dates;
    }
    script_.write_text(kTextX, area_.take_line(), text);
    area_.end_line();
  }

  // The last row of a group: the next row has another key or no previous
  // reading.
  bool closes_group(std::size_t i) const {
    if (i + 1 == rows_.size()) return true;
    const ConsumptionRow& next = rows_[i + 1];
    return trimmed(next.group_key) != trimmed(rows_[i].group_key) || !is_set_date(next.previous_date);
  }

  // A negative quantity on a document other than a credit note gives back
  // an amount charged before: it is marked, and the footnote explains it.
  void write_grouped_lines(const ConsumptionRow& row) {
    const bool credit_note = bill_.bill.kind == kCreditNoteKind;
    for (const BillLine& line : lines_) {
      const bool marked = !credit_note && line.quantity.negative();
      if (marked) footnote_ = true;
      if (line.group_key != row.group_key || line.quantity.is_zero()) continue;
      const int y = area_.take_line();
      write_line_columns(y, line, described(line, line.description + (marked ? " (*)" : ""), line.periodic));
      if (area_.end_line()) area_.restart_consumption_rows();
    }
  }

  void write_reference() {
    const ReferenceBill& reference = bill_.reference;
    if (reference.period_code <= 0) return;
    std::string text = "Rif. fattura numero " + std::to_string(reference.number);
    if (!trimmed(reference.series).empty()) text += "/" + reference.series;
    text += " del " + date_pattern_text(reference.date);
    // The reference takes a line of the area, so that the lines after it
    // keep to the area on every page.
    script_.write_text(kTextX, area_.take_line(), text);
    area_.end_line();
  }

  void write_ungrouped_lines() {
    for (const BillLine& line : lines_) {
      sums_.add(std::to_string(line.vat_code) + " " + line.vat_description, line.grouping, line.amount, line.vat);
      if (!trimmed(line.group_key).empty() || line.quantity.is_zero()) continue;
      const int y = area_.take_line();
      const std::string description =
          described(line, line.description, line.periodic || line.periodic_when_ungrouped);
      write_line_columns(y, line, description);
      if (area_.end_line()) area_.restart_consumption_rows();
    }
  }

  // A periodic charge of an item that allows it names the period and the
  // year it charges. The description fits before the unit column: the
  // item's own text gives way, so the period and the year stay whole.
  std::string described(const BillLine& line, std::string description, bool periodic) {
    if (!line.period_in_description || !periodic) return description.substr(0, kDescriptionLength);
    std::string period;
    if (line.period_code > 0 &&
        query_.one_row("Select descri from perio where codice==" + std::to_string(line.period_code) + " for extract;"))
      period = trimmed(" " + query_.text(1));
    if (line.year > 0) period = trimmed(period + " " + std::to_string(line.year));
    if (period.empty()) return description.substr(0, kDescriptionLength);
    const std::string item = trimmed(description);
    const std::size_t room = kDescriptionLength > period.size() + 1 ? kDescriptionLength - period.size() - 1 : 0;
    const std::string shortened = trimmed(item.substr(0, room));
    return shortened.empty() ? period.substr(0, kDescriptionLength) : shortened + " " + period;
  }

  void write_line_columns(int y, const BillLine& line, const std::string& description) {
    const Decimal price =
        line.unit_price.is_zero() ? quotient(line.amount, line.quantity, kUnitPriceScale) : line.unit_price;
    script_.write_text(line_x::kDescription, y, description);
    script_.write_text(line_x::kUnit, y, line.unit.substr(0, 2));
    script_.write_text(line_x::kQuantity, y, FormatRight(line.quantity, kQuantityMask));
    script_.write_text(line_x::kPrice, y, FormatRight(price, kPriceMask));
    script_.write_text(line_x::kAmount, y, FormatRight(line.amount, kAmountMask));
    script_.write_text(line_x::kRate, y, display_decimal(line.vat_rate));
    script_.write_text(line_x::kVat, y, FormatRight(line.vat, kAmountMask));
    script_.write_text(line_x::kVatCode, y, std::to_string(line.vat_code));
  }

  PrintScript& script_;
  const BillDocument& bill_;
  VatSums& sums_;
  DocumentQuery query_;
  BillLineArea area_;
  std::vector<ConsumptionRow> rows_;
  std::vector<BillLine> lines_;
  bool footnote_ = false;
};

}  // namespace

void WriteBillLines(DocumentPrint& print, const BillDocument& bill, VatSums& sums) {
  BillLinesWriter(print, bill, sums).write();
}

}  // namespace tavrel::printing
