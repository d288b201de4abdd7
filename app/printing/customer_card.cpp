// The customer card (see customer_card.h).
#include "app/printing/customer_card.h"

#include <cmath>
#include <string>

#include "app/printing/customer_header.h"
#include "app/printing/document_header.h"
#include "app/printing/page_header.h"
#include "app/printing/print_formats.h"
#include "app/printing/print_script.h"
#include "app/records/data_form.h"
#include "controls/common/dal_literals.h"
#include "controls/common/number_pattern.h"
#include "controls/querycontrol/query_control.h"

namespace tavrel::printing {
namespace {

using brenvox::controls::FormValue;

constexpr const char* kTemplate = "\\Report\\Scheda.txt";
constexpr std::string_view kDocumentName = "Utenti";
constexpr std::string_view kStopped = "la scheda non viene stampata";
// Where the grids start on the first page and go on on the next ones, and
// the lowest line a page takes before it changes.
constexpr int kFirstGridY = 660;
constexpr int kNextPageY = 680;
constexpr int kLowestY = 50;
constexpr int kGridX = 35;
// The grids' lines end inside the card's frames; a grid wider than that is
// written smaller, so every column stays on the paper.
constexpr int kGridRight = 565;
constexpr double kGridFontSize = 7;
constexpr std::string_view kYearTitle = "Anno";

// The customer form's fields that the card reads.
namespace field {
constexpr int kReferenceDate = 4, kSupplyStart = 5, kSupplyEnd = 6, kTelephone = 16, kFax = 17, kEmail = 18,
              kSewerRemoval = 19, kSewerTreatment = 20, kAnnualMinimum = 21, kCategory = 23, kMeter = 24,
              kRound = 25, kRoundPosition = 26, kDwellingUnits = 30, kDeliveryName = 31,
              kDeliveryMunicipality = 32, kDeliveryStreet = 33, kDeliveryPostalCode = 34, kDeliveryInterior = 35,
              kDeliveryStaircase = 36, kDeliveryHouseNumber = 37, kBalance = 45, kDeliveryProvince = 46,
              kSupplyNote = 75;
}  // namespace field

double number_of(const FormValue& value) { return brenvox::controls::to_number(value).value_or(0); }
// A field's entered value (Input) writes its number with a "." point.
double entered_number(const brenvox::fendrix::InputField& f) { return brenvox::controls::leading_number(f.input()); }

class CardWriter {
 public:
  CardWriter(records::DataForm& form, PrintScript& script) : form_(form), script_(script) {}

  void write() {
    const TemplateOptions no_options{};
    script_.write("FF");
    WriteDocumentHeader(script_, kDocumentName, no_options);
    script_.write("BT");
    header_ = customer_header(minimum_correction());
    WritePageHeader(script_, form_.state().CompanyRecord, header_);
    write_card_lines();
    write_grids();
    script_.write("ET");
  }

 private:
  const std::string& shown(int i) const { return form_.Fendrix1(i).text(); }
  const std::string& description(int i) const { return form_.Fendrix1(i).valdecod(); }
  const std::string& user() const { return form_.state().Corvinde1->User; }

  // The tariff category's row valid at the end of supply, found by the
  // field's value rather than its shown text. No code, or a code that is no
  // number, sends nothing.
  double minimum_correction() {
    const FormValue& category = form_.Fendrix1(field::kCategory).valore();
    if (brenvox::controls::is_blank_value(category)) return 0;
    const auto code = brenvox::controls::plain_number_text(category);
    if (!code) return 0;
    const std::string end = brenvox::controls::text_inside_literal(form_.Fendrix1(field::kSupplyEnd).input(), '\'');
    brenvox::corvinde::QueryControl& control = *form_.state().Corvinde1;
    control.TestoDal = "Select cacormin from mov__cat where cacodic==" + *code + " and (cadatfi>='" + end + "')" +
                       " and (cadatin<='" + end + "')" + " for extract; ";
    control.Send();
    if (control.ExecR() != 1) return 0;
    return number_of(control.Dati(0, 1));
  }

  PageHeaderValues customer_header(double correction) const {
    PageHeaderValues v = customer_page_header(form_, kDocumentName);
    v.annual_minimum = entered_number(form_.Fendrix1(field::kAnnualMinimum));
    v.use = description(field::kCategory);
    v.minimum_correction = correction;
    v.dwelling_units = entered_number(form_.Fendrix1(field::kDwellingUnits));
    v.supply_note = shown(field::kSupplyNote);
    return v;
  }

  void write_card_lines() {
    script_.write("SFTahoma-Bold|8");
    script_.write("PT 160|815|Scheda richiesta al                       per il ");
    script_.write("PT 388|815|Attivo dal");
    script_.write("PT 482|815|al");
    script_.write("PT 30|723|La bolletta e' recapitata a:");
    if (trimmed(form_.Fendrix1(field::kDeliveryName).input()).empty()) {
      script_.write("PT 130|723|All'intestatario del contratto presso l'indirizzo di fornitura");
    } else {
      script_.write("PT 115|723|" + shown(field::kDeliveryName) + " - " + shown(field::kDeliveryStreet) + " " +
                    shown(field::kDeliveryHouseNumber) + " " + trimmed(shown(field::kDeliveryStaircase)) + " " +
                    trimmed(shown(field::kDeliveryInterior)) + " - " +
                    trimmed(description(field::kDeliveryMunicipality)) + " " + shown(field::kDeliveryPostalCode) +
                    " " + shown(field::kDeliveryProvince) + " ");
    }
    script_.write("PT 225|815|" + shown(field::kReferenceDate));
    script_.write("PT 30|713|Telefono/Fax/E-mail       :");
    script_.write("PT 30|700|Il servizio di fognatura allontanamento e':");
    script_.write("PT 225|700|Il servizio di fognatura depurazione e':");
    script_.write("PT 30|690|Il contatore ha la matricola:");
    script_.write("PT 165|690|ed e' posizionato al progressivo n.");
    script_.write("PT 313|690|del giro letturista n.");
    script_.write("PT 440|815|" + date_pattern_text(form_.Fendrix1(field::kSupplyStart).valore()));
    script_.write("PT 500|815|" + date_pattern_text(form_.Fendrix1(field::kSupplyEnd).valore()));
    script_.write("PT 115|713|" + shown(field::kTelephone) + " / " + shown(field::kFax) + " / " + shown(field::kEmail));
    script_.write(shown(field::kSewerRemoval) == "S" ? "PT 170|700|ATTIVO" : "PT 170|700|NON ATTIVO");
    script_.write(shown(field::kSewerTreatment) == "S" ? "PT 353|700|ATTIVO" : "PT 353|700|NON ATTIVO");
    script_.write(balance_line(number_of(form_.Fendrix1(field::kBalance).valore())));
    script_.write("PT 122|690|" + shown(field::kMeter));
    script_.write("PT 283|690|" + shown(field::kRoundPosition));
    script_.write("PT 380|690|" + shown(field::kRound) + " " + description(field::kRound));
    write_user_lines();
  }

  static std::string balance_line(double balance) {
    if (balance > 0)
      return "PT 375|739|Il cliente ha un CREDITO su scheda di: " +
             brenvox::controls::format_number(balance, "###,###,##0.00") + " Euro";
    if (balance < 0)
      return "PT 375|739|Il cliente ha un DEBITO su scheda di: " +
             brenvox::controls::format_number(-balance, "###,###,##0.00") + " Euro";
    return "PT 375|739|Il cliente non ha CREDITO su scheda";
  }

  void write_user_lines() {
    script_.write("SFTimes-Roman|8");
    script_.write("PT 420|20|" + user());
    script_.write("SFTimes-Roman|7");
  }

  // Every visible grid as the form shows it, its title from its tool tip;
  // the columns whose detail field the operator left out of the print take
  // no room.
  void write_grids() {
    const records::ModuleState& state = form_.state();
    int start = 0;
    for (int g = 0; g < state.GridCount && g < int(form_.Grid1().size()); ++g) {
      const int columns = state.GridColumnCount[std::size_t(g)];
      start += columns;
      brenvox::forms::Grid& grid = form_.Grid1(g);
      if (!grid.visible()) continue;
      script_.write("SFTimes-Bold|8");
      script_.write("PT " + std::to_string(kGridX) + "|" + std::to_string(y_) + "|" + grid.tooltip());
      write_grid_rows(grid, start - columns);
      y_ -= 20;
    }
  }

  // A column's width in points, as the form shows it.
  static double column_width(const brenvox::forms::Grid& grid, int c) {
    return std::nearbyint(grid.col_width(c) / 20.0);
  }

  void write_grid_rows(brenvox::forms::Grid& grid, int first_field) {
    double printed_width = 0;
    for (int c = 0; c < grid.cols(); ++c)
      if (!left_out(first_field + c)) printed_width += column_width(grid, c);
    const double scale = printed_width > kGridRight - kGridX ? (kGridRight - kGridX) / printed_width : 1.0;
    grid_font_ = grid_font(kGridFontSize * scale);
    script_.write(grid_font_);
    for (int r = 0; r < grid.rows(); ++r) {
      grid.set_row(r);
      y_ -= 10;
      double x = kGridX;
      for (int c = 0; c < grid.cols(); ++c) {
        grid.set_col(c);
        if (left_out(first_field + c)) continue;
        const bool year = r > 0 && trimmed(grid.cell(0, c)) == kYearTitle;
        script_.write("PT " + std::to_string(int(std::nearbyint(x))) + "|" + std::to_string(y_) + "|" +
                      (year ? year_text(grid.text()) : grid.text()));
        x += column_width(grid, c) * scale;
        // The cell that passed the foot stays; the rest of its row goes on
        // on the next page.
        if (y_ < kLowestY) new_page();
      }
    }
    grid_font_.clear();
  }

  // The grids' font at that size, written as the script writes a number:
  // "." before one decimal.
  static std::string grid_font(double size) {
    const int tenths = int(std::nearbyint(size * 10));
    return "SFTimes-Roman|" + std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "");
  }

  bool left_out(int detail_field) const {
    const auto& fields = form_.Fendrix2();
    return detail_field < int(fields.size()) && fields[std::size_t(detail_field)]->default_text().starts_with("-");
  }

  void new_page() {
    const TemplateOptions no_options{};
    script_.write("ET");
    script_.write("FF");
    WriteDocumentHeader(script_, kDocumentName, no_options);
    script_.write("BT");
    PageHeaderValues next = header_;
    next.annual_minimum = 0;
    next.use.clear();
    next.minimum_correction = 0;
    next.dwelling_units = 0;
    next.supply_note.clear();
    WritePageHeader(script_, form_.state().CompanyRecord, next);
    script_.write("PT 340|750|" + description(field::kCategory));
    write_user_lines();
    // The page's own lines end in the grids' usual font.
    if (!grid_font_.empty() && grid_font_ != grid_font(kGridFontSize)) script_.write(grid_font_);
    y_ = kNextPageY;
  }

  records::DataForm& form_;
  PrintScript& script_;
  PageHeaderValues header_;
  int y_ = kFirstGridY;
  // The font of the grid being written, which a new page takes up again.
  std::string grid_font_;
};

}  // namespace

void PrintCustomerCard(brenvox::forms::Application& app, const PrintSite& site, records::DataForm& customer_form) {
  records::ModuleState& state = customer_form.state();
  state.ReloginFlag = true;
  if (!template_ready(app, site_file_path(site, kTemplate), kStopped)) return;
  PrintScript script(site, customer_form.name().substr(0, 2) + ".txt");
  if (!script_ready(app, script, kStopped)) return;
  brenvox::corvinde::QueryControl& control = *state.Corvinde1;
  control.Tipo = brenvox::corvinde::tipo::kBatch;
  CardWriter(customer_form, script).write();
  control.Tipo = brenvox::corvinde::tipo::kInteractive;
  close_and_render(app, site, script, kStopped);
}

}  // namespace tavrel::printing
