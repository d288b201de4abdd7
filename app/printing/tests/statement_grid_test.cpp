// The account statement of a demonstration customer on the real engine: the
// customer form's "Estratto" key, the mask's computation, the statement form
// with the customer's open bills and the totals row; its print against a
// golden script, the PDF the renderer makes of it, and a statement longer
// than a page that goes on on a second one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/customers/customer_form.h"
#include "app/customers/customer_toolbar.h"
#include "app/customers/statement_form.h"
#include "app/customers/statement_mask.h"
#include "app/testing/demo_site_fixture.h"
#include "controls/common/decimal_number.h"
#include "app/printing/statement_grid.h"
#include "app/printing/tests/customer_print_fixture.h"
#include "app/printing/tests/hostile_names.h"
#include "app/printing/tests/script_files.h"
#include "app/testing/golden_file.h"
#include "renderer/tests/support/pdf_probe.h"
#include "platform/os/tests/beside_this_program.h"

namespace tavrel::printing {
namespace {

using testing::kInstallation;
using testing::tool_missing;

// A customer with five open bills.
constexpr const char* kStatementPosition = "10008";

// The script's lines, without their CR LF.
std::vector<std::string> lines_of(const std::string& script) {
  // Only text ended by CR LF counts as a line; an unfinished tail is left out, and a text without
  // CR LF gives an empty list.
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = script.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(script.substr(at, end - at));
  return lines;
}

// Takes the customer form from the shared print fixture and goes the way a user does: toolbar key,
// mask, statement form. The tests then compare the form's grid with the database, or print it and
// read the script left in the site's Report folder.
class StatementPrint : public testing::CustomerPrintTest {
 protected:
  void SetUp() override {
    // The base set-up runs before the search, so each test begins with customer 10008 on the form.
    CustomerPrintTest::SetUp();
    find_customer(kStatementPosition);
  }

  // The customer toolbar's "Estratto", then the mask's main action.
  customers::StatementForm& statement() {
    customers::run_customer_command(static_cast<customers::CustomerForm&>(*form), "Estratto");
    // The command's pending work has to finish before the mask is looked up by name; the same
    // holds below for the statement form.
    app.run_until_idle();
    auto* mask = dynamic_cast<customers::StatementMask*>(app.find_form("MaskEstr"));
    EXPECT_NE(mask, nullptr);
    mask->SubPrint();
    app.run_until_idle();
    auto* shown = dynamic_cast<customers::StatementForm*>(app.find_form("Estratto"));
    EXPECT_NE(shown, nullptr);
    return *shown;
  }
  std::string column(const customers::StatementForm& shown, int c) const {
    std::string cells;
    const auto& grid = shown.Grid1(0);
    // Row 0 and the last row, which holds the totals, are left out. Each value ends with ";" so
    // that the result can be compared with the ids of a query joined in the same way.
    for (int r = 1; r < grid.rows() - 1; ++r) cells += master_data::testing::trimmed(grid.cell(r, c)) + ";";
    return cells;
  }
  // The database id that the bills refer to in blidute; it is not the position 10008 by which the
  // customer is found.
  std::string id() const { return form->Fendrix1(27).input(); }
  std::string script_path() const { return site->data_folder() + "/Report/Es.txt"; }
  std::string script_text() const {
    // The site's folder is replaced so that the text can be compared with a stored script.
    return testing::script_with_site_placeholder(script_path(), site->data_folder());
  }
};

TEST_F(StatementPrint, StatementShowsTheOpenBillsWithTheirTotals) {
  customers::StatementForm& shown = statement();
  // Twenty-one characters cover the title, the position and the blank after it; what follows in
  // the caption is left unchecked.
  EXPECT_EQ(shown.caption().substr(0, 21), "Estratto Conto 10008 ");
  std::string open_bills;
  // The expected bills come straight from the table: neither type N nor Y, with something still
  // owed. A bill of 100 with 20 credited and 80 paid is out, because 80 is not more than 80. The
  // sort order counts, as the joined ids are compared as one text.
  for (const std::string& bill : rows("select blidpro from testboll where blidute = " + id() +
                                      " and bltippa <> 'N' and bltippa <> 'Y' and bltotbo - blcredit > blpagato"
                                      " order by bldatsc;"))
    open_bills += bill + ";";
  // Without an open bill, two empty texts would match and the comparison would prove nothing.
  ASSERT_FALSE(open_bills.empty());
  EXPECT_EQ(column(shown, 7), open_bills);
  const auto& grid = shown.Grid1(0);
  EXPECT_EQ(master_data::testing::trimmed(grid.cell(grid.rows() - 1, 0)), "Totali");
  // The engine writes the sum without trailing zeros.
  std::string owed = row("select sum(bltotbo - blcredit - blpagato) from testboll where blidute = " + id() +
                         " and bltippa <> 'N' and bltippa <> 'Y' and bltotbo - blcredit > blpagato;");
  // The engine writes a decimal point and the grid a comma. Once both have the comma they are
  // compared as numbers, so 150,5 equals 150,50.
  std::replace(owed.begin(), owed.end(), '.', ',');
  EXPECT_EQ(decimal_of(brenvox::controls::FormValue::text(grid.cell(grid.rows() - 1, 3))),
            decimal_of(brenvox::controls::FormValue::text(owed)));
}

// A name holding control bytes gives the script that the name with blanks
// in their places gives.
TEST_F(StatementPrint, AControlByteInTheNameIsWrittenAsABlank) {
  // Renames the customer in the database and searches again, so that the form holds the new name
  // before the statement is opened and printed.
  const auto printed = [this](const std::string& name) {
    site->checker.TestoDal = testing::renaming(name, std::string("utposiz == ") + kStatementPosition);
    EXPECT_EQ(site->checker.Send(), 0);
    EXPECT_EQ(site->checker.ExecStatement(), 0);
    find_customer(kStatementPosition);
    statement().SubPrint();
    return script_text();
  };
  for (const testing::HostileName& hostile : testing::hostile_names()) {
    SCOPED_TRACE(hostile.what);
    // Both prints go to the same Es.txt, so this text is read out before the second print replaces
    // it.
    const std::string expected = printed(testing::blanked(hostile.name));
    // Two scripts that both lacked the name would also be equal, so its presence is checked first.
    EXPECT_NE(expected.find(testing::printed_name(hostile.name)), std::string::npos) << "the name is printed";
    testing::expect_inert(printed(hostile.name), expected);
  }
}

TEST_F(StatementPrint, ScriptMatchesTheGoldenOneAndTheRendererStartsOnIt) {
  customers::StatementForm& shown = statement();
  shown.SubPrint();
  // An ASSERT, because the lines below index the first start.
  ASSERT_EQ(driver.starter.started.size(), 1u);
  EXPECT_EQ(driver.starter.started[0].arguments,
            (std::vector<std::string>{std::string(kInstallation) + "/stampa", script_path()}));
  // The program does not wait for the renderer to end.
  EXPECT_FALSE(driver.starter.started[0].wait);
  EXPECT_EQ(site->state.Corvinde1->Tipo, brenvox::corvinde::tipo::kInteractive);
  EXPECT_TRUE(site->state.ReloginFlag);
  const std::string actual = script_text();
  tavrel::testing::expect_golden(actual, ::brenvox::testing::beside_this_program(TAVREL_STATEMENT_GOLDEN), ::brenvox::testing::beside_this_program(TAVREL_STATEMENT_ACTUAL));
}

TEST_F(StatementPrint, RendererMakesAPdfWithTheTotal) {
  if (tool_missing("qpdf") || tool_missing("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext (poppler-utils) missing";
  customers::StatementForm& shown = statement();
  const auto& grid = shown.Grid1(0);
  // Read from the grid before printing, so the test follows the demonstration data and needs no
  // fixed amount.
  const std::string amount = master_data::testing::trimmed(grid.cell(grid.rows() - 1, 3));
  shown.SubPrint();
  // The test runs the renderer itself on the script that the print left behind.
  const std::string pdf = testing::rendered_pdf(::brenvox::testing::beside_this_program(STAMPA_PROGRAM), script_path());
  EXPECT_TRUE(brenvox::testing::pdf_is_valid(pdf));
  const std::string text = brenvox::testing::pdf_text(pdf, 1);
  EXPECT_NE(text.find("ESTRATTO CONTO"), std::string::npos) << text;
  EXPECT_NE(text.find(amount), std::string::npos) << amount << "\n" << text;
}

// Thirty lines: 24 on the first page, 6 on the second from its top, the
// totals of all of them after the last, and the customer on both pages.
TEST_F(StatementPrint, LongStatementGoesOnOnASecondPage) {
  customers::StatementForm& shown = statement();
  brenvox::forms::Grid& grid = shown.Grid1(0);
  // 32 rows: row 0, thirty lines, and the totals in row 31.
  grid.set_rows(32);
  for (int r = 1; r <= 30; ++r) {
    // Clears what the customer's real bills left in the row, so that only the two cells set below
    // have content.
    for (int c = 0; c < grid.cols(); ++c) grid.set_cell(r, c, "");
    grid.set_cell(r, 0, "RIGA " + std::to_string(r));
    grid.set_cell(r, 3, "10,00");
  }
  // Thirty lines of 10,00 make 300,00. It is entered by hand because the cells are overwritten
  // directly after the form has computed its totals.
  grid.set_cell(31, 3, "300,00");
  grid.set_cell(31, 4, "1.234,56");
  shown.SubPrint();
  const std::vector<std::string> lines = lines_of(testing::file_bytes(script_path()));
  std::vector<std::size_t> pages;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "FF") pages.push_back(i);
  // Each page begins with an FF, so pages[1] is the line where the second page starts, and the
  // checks below need it to exist.
  ASSERT_EQ(pages.size(), 2u);
  const auto line_index = [&lines](const std::string& line) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == line) return i;
    // A line that is not found gets the index past the end, so being less than lines.size() shows
    // that it is there.
    return lines.size();
  };
  // Lines are 15 points apart from 440 down: the 24th lies at 440 - 23 x 15 = 95. The 25th starts
  // again at 440 on the new page, and the 30th is at 440 - 5 x 15 = 365.
  EXPECT_LT(line_index("TB 35|95|120|15|0|0|RIGA 24"), pages[1]);
  EXPECT_GT(line_index("TB 35|440|120|15|0|0|RIGA 25"), pages[1]);
  EXPECT_GT(line_index("TB 35|365|120|15|0|0|RIGA 30"), pages[1]);
  EXPECT_LT(line_index("TB 35|365|120|15|0|0|RIGA 30"), lines.size());
  EXPECT_GT(line_index("TB 285|80|80|15|0|2|300,00"), line_index("TB 35|365|120|15|0|0|RIGA 30"));
  // The closing box adds the two totals: 300,00 + 1.234,56 = 1.534,56.
  EXPECT_LT(line_index("TB 285|50|160|20|0|1|1.534,56"), lines.size());
  int text_boxes = 0, names = 0, ends = 0;
  for (const std::string& line : lines) {
    // Each comparison counts as 1 when it holds, so the sums are numbers of lines.
    text_boxes += line.starts_with("TB ");
    names += line.starts_with("PT 100|600|");
    ends += line == "ET";
  }
  // Seven boxes for each of the thirty lines, empty cells included, and three for the totals,
  // which are therefore printed once and not on both pages.
  EXPECT_EQ(text_boxes, 30 * 7 + 3);
  EXPECT_EQ(names, 2);
  EXPECT_EQ(ends, 2);
}

}  // namespace
}  // namespace tavrel::printing
