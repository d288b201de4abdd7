// The statement and plan grid print (see statement_grid.h).
#include "app/printing/statement_grid.h"

#include <algorithm>
#include <string>

#include "controls/common/decimal_number.h"
#include "app/printing/document_header.h"
#include "app/printing/print_formats.h"
#include "app/printing/print_script.h"
#include "app/records/data_form.h"
#include "controls/querycontrol/query_control.h"

namespace tavrel::printing {
namespace {

using brenvox::controls::FormValue;
using brenvox::controls::Decimal;

constexpr std::string_view kGridStopped = "il documento non viene stampato";
constexpr std::string_view kStatementName = "Estratto";
constexpr const char* kTotalsPattern = "#,###,###,##0.00";
constexpr const char* kOpenSupplyEnd = "31/12/2029";
// A page takes 24 lines, from 440 down by 15; the next go on on a new page.
constexpr int kLinesPerPage = 24;
constexpr int kGridFirstLineY = 440;
constexpr int kLineHeight = 15;
constexpr std::size_t kPeriodLength = 18;
// Where the operator's name goes: below the statement's frame, and on the
// plan, whose foot holds the receipt slip, inside its frame beside the totals.
constexpr const char* kStatementOperator = "PT 420|25|";
constexpr const char* kPlanOperator = "PT 460|52|";

// The customer form's fields that the print reads.
namespace field {
constexpr int kCode = 0, kName = 1, kBirthDate = 2, kReferenceDate = 4, kSupplyEnd = 6, kVatNumber = 7,
              kFiscalCode = 8, kBirthPlace = 9, kMunicipality = 10, kStreet = 11, kHouseNumber = 12,
              kStaircase = 14, kInterior = 15;
}  // namespace field

// Where each of the customer's values goes, in the order written; a
// described field prints its looked-up description.
struct CustomerText {
  int x, y, field;
  bool described;
};
constexpr CustomerText kCustomerTexts[] = {
    {100, 600, field::kName, false},         {40, 520, field::kStreet, true},
    {100, 580, field::kBirthPlace, true},    {280, 580, field::kBirthDate, false},
    {150, 540, field::kMunicipality, true},  {240, 520, field::kHouseNumber, false},
    {260, 520, field::kInterior, false},     {280, 520, field::kStaircase, false},
    {120, 560, field::kFiscalCode, false},   {330, 560, field::kVatNumber, false},
    {280, 640, field::kCode, false},         {120, 620, field::kReferenceDate, false},
};

class GridWriter {
 public:
  GridWriter(records::DataForm& form, PrintScript& script) : form_(form), grid_(form.Grid1(0)), script_(script) {
    customer_ = dynamic_cast<records::DataForm*>(form.state().OpenCustomerForm);
  }

  // Row 0 holds the titles and the last row the totals; every line between
  // them is printed, page after page.
  void write() {
    const int lines = std::max(0, grid_.rows() - 2);
    int line = 0;
    do {
      start_page();
      for (int place = 0; place < kLinesPerPage && line < lines; ++place) write_line(++line, place);
      if (line == lines) write_totals();
      end_page();
    } while (line < lines);
  }

 private:
  std::string cell(int row, int col) const { return grid_.cell(row, col); }
  std::string text_box(int x, int y, int width, int alignment, std::string_view text) const {
    return "TB " + std::to_string(x) + "|" + std::to_string(y) + "|" + std::to_string(width) + "|15|0|" +
           std::to_string(alignment) + "|" + std::string(text);
  }

  void start_page() {
    const TemplateOptions no_options{};
    script_.write("FF");
    WriteDocumentHeader(script_, form_.name(), no_options);
    script_.write("BT");
  }

  void write_line(int row, int place) {
    const int y = kGridFirstLineY - kLineHeight * place;
    script_.write(text_box(35, y, 120, 0, cell(row, 0).substr(0, kPeriodLength)));
    // The statement's year and the plan's installment number.
    script_.write(text_box(155, y, 50, 1, year_text(cell(row, 1))));
    script_.write(text_box(205, y, 80, 1, cell(row, 2)));
    script_.write(text_box(285, y, 80, 2, cell(row, 3)));
    script_.write(text_box(365, y, 80, 2, cell(row, 4)));
    if (form_.name() != kStatementName) return;
    script_.write(text_box(445, y, 45, 1, cell(row, 5)));
    script_.write(text_box(490, y, 65, 1, cell(row, 6)));
  }

  // The amount and interest of the totals row, and their sum, exactly.
  void write_totals() {
    const int totals = grid_.rows() - 1;
    const Decimal interest = decimal_of(FormValue::text(cell(totals, 4)));
    const Decimal amount = decimal_of(FormValue::text(cell(totals, 3)));
    script_.write("TB 285|80|80|15|0|2|" + format_decimal(amount, kTotalsPattern));
    script_.write("TB 365|80|80|15|0|2|" + format_decimal(interest, kTotalsPattern));
    script_.write("TB 285|50|160|20|0|1|" + format_decimal(amount + interest, kTotalsPattern));
  }

  void end_page() {
    if (customer_) write_customer();
    script_.write("SFTimes-Roman|8");
    const char* operator_place = form_.name() == kStatementName ? kStatementOperator : kPlanOperator;
    script_.write(operator_place + form_.state().Corvinde1->User);
    script_.write("SFTimes-Bold|10");
    script_.write("ET");
  }

  void write_customer() {
    for (const CustomerText& t : kCustomerTexts) {
      const brenvox::fendrix::InputField& f = customer_->Fendrix1(t.field);
      script_.write_text(t.x, t.y, t.described ? f.valdecod() : f.text());
    }
    // A supply without an end date is as open as one that ends in 2029.
    const std::string& end = customer_->Fendrix1(field::kSupplyEnd).text();
    const bool open = end == kOpenSupplyEnd || end.find_first_not_of(' ') == std::string::npos;
    script_.write_text(380, 640, open ? "attualmente attiva" : "chiusa il " + end);
  }

  records::DataForm& form_;
  const brenvox::forms::Grid& grid_;
  PrintScript& script_;
  records::DataForm* customer_ = nullptr;
};

}  // namespace

void PrintStatementGrid(brenvox::forms::Application& app, const PrintSite& site, records::DataForm& form) {
  records::ModuleState& state = form.state();
  state.ReloginFlag = true;
  PrintScript script(site, form.name().substr(0, 2) + ".txt");
  if (!script_ready(app, script, kGridStopped)) return;
  brenvox::corvinde::QueryControl& control = *state.Corvinde1;
  control.Tipo = brenvox::corvinde::tipo::kBatch;
  GridWriter(form, script).write();
  control.Tipo = brenvox::corvinde::tipo::kInteractive;
  close_and_render(app, site, script, kGridStopped);
}

}  // namespace tavrel::printing
