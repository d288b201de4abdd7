// The bill detail viewer on the real engine and a demonstration site: the
// lines of a demo customer's bill with their totals, the accounting
// movements of that bill, newest first, and those of the whole customer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/customers/bill_viewer.h"
#include "app/testing/demo_site_fixture.h"

namespace tavrel::customers {
namespace {


class BillViewerScenario : public master_data::testing::DemoSiteTest {
 protected:
  std::shared_ptr<BillViewer> open_viewer(std::int16_t mode, const std::string& id) {
    site->state.BolletteMode = mode;
    auto viewer = make_bill_viewer(app, site->state, services);
    viewer->set_caption("Dettaglio");
    viewer->Sincro = true;
    viewer->Fendrix1(0).set_valore(brenvox::controls::FormValue::real(std::stod(id)));
    app.run_until_idle();
    return viewer;
  }
    static std::string joined(const std::vector<std::string>& cells) {
    std::string text;
    for (const std::string& cell : cells) text += cell + ";";
    return text;
  }
  // Column c of the grid's rows, without the totals row when `totals`.
  static std::string column(const BillViewer& viewer, int c, bool totals = false) {
    std::string cells;
    const auto& grid = viewer.Grid1(0);
    for (int r = 1; r < grid.rows() - (totals ? 1 : 0); ++r) cells += master_data::testing::trimmed(grid.cell(r, c)) + ";";
    return cells;
  }

  master_data::testing::RecordingBars site_bars;
  CustomerServices services{site_bars, {}, {}};
};

// Customer 1 pays by bank debit and has sewerage: its first bill (January
// 2026) has the fixed fee, 25 m3 in the first band, sewerage, treatment
// and the debit charge; it was issued on 10 January and debited on the
// due day, 28 February.
// The grid's cells show the values as the forms do.
TEST_F(BillViewerScenario, LinesAndMovementsOfADemoBill) {
  const std::string bill = row("select blidpro from testboll where blidute = 1 and bl_mese = 6;");
  ASSERT_EQ(bill.find_first_not_of("0123456789"), std::string::npos) << bill;

  // Customer 1's first bill: the fixed fee, water, sewerage, treatment and
  // the bank-debit charge, each with its description, then the totals.
  auto lines = open_viewer(bollette_mode::kBillLines, bill);
  EXPECT_EQ(column(*lines, 0),
            "1 QUOTA FISSA DOMESTICA        NR;10 ACQUA 1^ FASCIA              MC;20 FOGNATURA                    MC;"
            "21 DEPURAZIONE                  MC;50 SPESE DOMICILIAZIONE         NR;Totali;");
  EXPECT_EQ(lines->Grid1(0).rows(), 7);
  EXPECT_EQ(column(*lines, 1, true), "1,00;25,00;25,00;25,00;1,00;");
  // The totals row: quantity, amount and VAT summed.
  const auto& grid = lines->Grid1(0);
  EXPECT_EQ(master_data::testing::trimmed(grid.cell(6, 1)) + " " + master_data::testing::trimmed(grid.cell(6, 2)) + " " +
                master_data::testing::trimmed(grid.cell(6, 4)),
            "77,00 50,50 5,17");
  EXPECT_EQ(site_bars.buttons.at(master_data::toolbar_item::kPrint).tooltip, "Stampa documento");
  lines->unload();

  // Its charge and its debit, the newest first, with no totals row.
  auto movements = open_viewer(bollette_mode::kBillMovements, bill);
  EXPECT_EQ(column(*movements, 2), "28/02/2026;10/01/2026;");
  EXPECT_EQ(column(*movements, 1), "-55,67;55,67;");
  EXPECT_EQ(column(*movements, 5), bill + ";" + bill + ";");
  movements->unload();

  // The whole customer: a charge per bill and a payment for each but the
  // last, still open.
  auto account = open_viewer(bollette_mode::kCustomerMovements, "1");
  EXPECT_EQ(account->Grid1(0).rows(), 12);
  EXPECT_EQ(column(*account, 4), joined(rows("select ctidpro from mov__cnt where ctidute = 1 order by ctdatdo desc;")));
}

}  // namespace
}  // namespace tavrel::customers
