// The bill detail viewer (see bill_viewer.h).
#include "app/customers/bill_viewer.h"

#include <string>

#include "app/customers/shipped_forms.h"
#include "app/printing/invoice_of_row.h"
#include "app/records/checked_statement.h"
#include "app/records/detail_grids.h"
#include "app/records/open_form.h"
#include "app/records/record_messages.h"
#include "app/records/search_records.h"
#include "controls/common/grid_copy.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"
#include "platform/forms/shipped_form.h"

namespace tavrel::customers {

namespace {

using brenvox::fendrix::InputField;

constexpr int kWidth = 13650;
constexpr int kHeight = 4530;
constexpr int kPrintImage = 4;
constexpr const char* kPrintTooltip = "Stampa documento";

// A procedure's result rows: all eight columns, the item's accounting
// grouping copied from its lookup into column 7.
void widen_for_procedure_result(BillViewer& viewer) {
  viewer.set_tag("1,8,|#0|");
  InputField& item = viewer.Fendrix2(0);
  item.set_decodifica("CODVO.DESCRI,CODVO.UNIMIS,CODVO.VOCEBILA");
  item.set_default_text("7,3|");
  viewer.Fendrix2(5).set_tag("Anno");
  viewer.Fendrix2(5).set_decimali(0);
  viewer.Fendrix2(5).set_identifier(true);
  viewer.Fendrix2(7).set_tag("Cod. Ragg. Contabile");
}

void set_column(InputField& field, std::string title, std::string column) {
  field.set_tag(std::move(title));
  field.set_nome(std::move(column));
}

void set_lookup(InputField& field, std::string code, std::string description) {
  field.set_codice(std::move(code));
  field.set_decodifica(std::move(description));
}

// The accounting movements of the bill in field 0, the newest first; no
// title is summed.
void lay_out_movements(BillViewer& viewer) {
  viewer.set_tag("1,7,|#0|");
  viewer.Grid1(0).set_tag("mov__cnt.ctblpro=#0 ");
  InputField& reason = viewer.Fendrix2(0);
  set_column(reason, "Causale", "MOV__CNT.CTCAUCO");
  set_lookup(reason, "CAUCON.CODICE", "CAUCON.DESCRIZIONE");
  reason.set_ordinamento("");
  brenvox::forms::Rect bounds = reason.bounds();
  bounds.width = 4120;
  reason.move(bounds);
  set_column(viewer.Fendrix2(1), "Importo", "MOV__CNT.CTIMPORTO");
  InputField& date = viewer.Fendrix2(2);
  set_column(date, "Data", "MOV__CNT.CTDATDO");
  date.set_tipo(brenvox::fendrix::kind::kDate);
  date.set_ordinamento("D");
  InputField& registered = viewer.Fendrix2(3);
  set_column(registered, "Data Reg", "MOV__CNT.CTDATRE");
  registered.set_tipo(brenvox::fendrix::kind::kDate);
  registered.set_lunghezza(10);
  set_lookup(registered, "", "");
  set_column(viewer.Fendrix2(4), "Progressivo", "MOV__CNT.CTIDPRO");
  set_column(viewer.Fendrix2(5), "Id Bolletta", "MOV__CNT.CTBLPRO");
  for (int id : {4, 5}) {
    viewer.Fendrix2(id).set_decimali(0);
    viewer.Fendrix2(id).set_identifier(true);
  }
  InputField& operator_code = viewer.Fendrix2(6);
  set_column(operator_code, "Codice Operatore", "MOV__CNT.CTCODOP");
  set_lookup(operator_code, "Operatori.CODICE", "Operatori.DESCRI");
  operator_code.set_ordinamento("");
}

// Field 0 takes the customer's internal id and the movements follow it.
void link_movements_to_customer(BillViewer& viewer) {
  viewer.Fendrix1(0).set_nome("ana__ute.iuteid");
  viewer.Grid1(0).set_tag("mov__cnt.ctidute=#0 ");
}

}  // namespace

BillViewer::BillViewer(brenvox::forms::Application& app, records::ModuleState& state, CustomerServices& services)
    : DataForm(app, shipped_form("Bollette"), state), services_(services) {
  brenvox::forms::Grid& grid = Grid1(0);
  grid.on_key_down = [&grid](int& key, int shift) {
    brenvox::controls::grid_key_down_copy(grid, key, shift, grid.form().app().clipboard());
  };
}

void BillViewer::on_load() {
  const std::int16_t mode = state().BolletteMode;
  if (mode == bollette_mode::kProcedureResult) widen_for_procedure_result(*this);
  if (mode < 0) lay_out_movements(*this);
  if (mode == bollette_mode::kCustomerMovements) link_movements_to_customer(*this);
  move({bounds().left, bounds().top, kWidth, kHeight});
}

void BillViewer::on_activate() {
  if (state().BolletteMode == bollette_mode::kBillLines) {
    master_data::show_print_key(services_.bars, kPrintImage, kPrintTooltip);
  }
  records::OpenForm(*this, false, "");
  // Every activation fills the grid anew; a search that finds nothing
  // leaves it empty.
  records::empty_detail_grid(Grid1(0), Grid1(0).cols());
  if (Sincro) {
    records::SearchRecords(*this, true, false);
  } else {
    show_procedure_result();
  }
}

// The first activation shows the result the opener has just run; a later
// one runs the opener's statement again, since any window may have run a
// query of its own meanwhile.
void BillViewer::show_procedure_result() {
  if (result_shown_ && !result_statement_.empty()) {
    brenvox::corvinde::QueryControl& control = *state().Corvinde1;
    control.Tipo = brenvox::corvinde::tipo::kBatch;
    if (!records::run_and_read(control, result_statement_)) return;
  }
  result_shown_ = true;
  records::LoadDetailGrids(*this, true, true);
}

// Prints the invoice of the bill row selected in the customer form, then
// closes: the viewer was opened for that print.
void BillViewer::SubPrint() {
  if (state().BolletteMode != bollette_mode::kBillLines) return;
  printing::PrintInvoiceOfRow(app(), services_.site, state());
  state().ActiveDataForm = this;
  unload();
}

std::shared_ptr<BillViewer> make_bill_viewer(brenvox::forms::Application& app, records::ModuleState& state,
                                             CustomerServices& services) {
  auto viewer = app.create<BillViewer>(state, services);
  app.load(*viewer);
  return viewer;
}

const brenvox::forms::ShippedForm& bill_viewer_definition() { return shipped_form("Bollette"); }

}  // namespace tavrel::customers
