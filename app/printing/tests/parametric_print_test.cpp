// The parametric print of the customer form on the real engine: the
// shipped customer template against a golden script and rendered to a PDF,
// the items acting only after the guard that names the form, a detail
// column by row, the events added and deleted after a question, and the
// templates that stop the print.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/printing/parametric_print.h"
#include "app/printing/print_templates.h"
#include "app/printing/tests/customer_print_fixture.h"
#include "app/printing/tests/script_files.h"
#include "app/records/detail_rows.h"
#include "app/testing/golden_file.h"
#include "renderer/tests/support/pdf_probe.h"
#include "platform/os/tests/beside_this_program.h"

namespace tavrel::printing {
namespace {

using brenvox::MsgAnswer;
using brenvox::controls::FormValue;
using testing::kInstallation;

// The events grid of the customer form and the position its rows belong to.
constexpr int kEventsGrid = 5;
constexpr const char* kParametricPosition = "10020";

class ParametricPrint : public testing::CustomerPrintTest {
 protected:
  void SetUp() override {
    CustomerPrintTest::SetUp();
    std::string error;
    ASSERT_TRUE(install_parametric_templates(folder(), &error)) << error;
    // Two more events, so that the events grid has rows to pick from.
    for (const char* day : {"02", "03"}) {
      site->checker.TestoDal =
          std::string("insert into mov__int (intposiz, intdata, intop, intev) values (10020, '") + day +
          "032026', 1, 4);";
      ASSERT_EQ(site->checker.Send(), 0);
      ASSERT_EQ(site->checker.ExecStatement(), 0);
    }
    find_customer(kParametricPosition);
  }
  std::string folder() const { return site->data_folder() + "/Parametriche"; }
  std::string script_path() const {
    return site->data_folder() + "/Report/Par" + std::to_string(site->state.OperatorCode) + ".txt";
  }
  // Prints the form through a template of these lines.
  bool print(const std::vector<std::string>& lines) {
    std::ofstream out(folder() + "/Prova.txt", std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
    out.close();
    return PrintParametric(app, services->site, *form, folder() + "/Prova.txt");
  }
  // The script's lines between its opening and its closing "ET".
  std::vector<std::string> generated_lines() const {
    std::vector<std::string> lines;
    std::ifstream in(script_path(), std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.size() - 1));
    const std::vector<std::string> opening = {"FF", "FT" + folder() + "/Prova.txt", "PP 1", "BT"};
    EXPECT_GE(lines.size(), opening.size() + 1);
    if (lines.size() < opening.size() + 1) return lines;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), opening);
    EXPECT_EQ(lines.back(), "ET");
    return {lines.begin() + 4, lines.end() - 1};
  }
  // The first editor of a detail grid, as the form's tag counts them.
  int first_editor(int grid) const {
    int first = 0;
    for (int g = 0; g < grid; ++g) first += site->state.GridColumnCount[std::size_t(g)];
    return first;
  }
  // The event statements go without waiting; a query on the same session
  // comes after them.
  void settle() {
    brenvox::corvinde::QueryControl& control = *site->state.Corvinde1;
    control.TestoDal = "select count(*) from eventi;";
    ASSERT_EQ(control.Send(), 0);
    control.ExecR();
  }
  std::string events(const std::string& code) { return count("mov__int", "intposiz == 10020 and intev == " + code); }
  std::string text_of(int field) const { return form->Fendrix1(field).text(); }
};

TEST_F(ParametricPrint, ShippedCustomerTemplateMatchesTheGoldenScriptAndRenders) {
  ASSERT_TRUE(PrintParametric(app, services->site, *form, folder() + "/Utenti.txt"));
  ASSERT_EQ(driver.starter.started.size(), 1u);
  EXPECT_EQ(driver.starter.started[0].arguments,
            (std::vector<std::string>{std::string(kInstallation) + "/stampa", script_path()}));
  EXPECT_TRUE(site->state.ReloginFlag);

  const std::string actual = testing::script_with_site_placeholder(script_path(), site->data_folder());
  tavrel::testing::expect_golden(actual, ::brenvox::testing::beside_this_program(TAVREL_PARAMETRIC_GOLDEN), ::brenvox::testing::beside_this_program(TAVREL_PARAMETRIC_ACTUAL));
  if (testing::tool_missing("qpdf") || testing::tool_missing("pdftotext"))
    GTEST_SKIP() << "qpdf or pdftotext (poppler-utils) missing";
  const std::string pdf = testing::rendered_pdf(::brenvox::testing::beside_this_program(STAMPA_PROGRAM), script_path());
  EXPECT_TRUE(brenvox::testing::pdf_is_valid(pdf));
  EXPECT_EQ(brenvox::testing::pdf_page_count(pdf), 1);
  const std::string text = brenvox::testing::pdf_text(pdf, 1);
  EXPECT_NE(text.find("RIEPILOGO UTENTE"), std::string::npos) << text;
  EXPECT_NE(text.find("10020"), std::string::npos) << text;
  const std::string name = shown(*form, 1);
  EXPECT_NE(text.find(name.substr(0, name.find(' '))), std::string::npos) << text;
}

TEST_F(ParametricPrint, ItemsActFromTheGuardThatNamesTheFormOn) {
  // Before the guard nothing counts, not even a page; a comma ends an item.
  ASSERT_TRUE(print({"PR0|10|10", "FF", "CF Strade", "PR1|10|10", "CF  Utenti ", "PR0|20|30,PR1|40|50",
                     "PR999|1|1,PR-1|1|1", "PT 5|5|fixed", "CF Strade", "FF", "SFTimes-Bold|8", "PR0|1|2|extra"}));
  EXPECT_EQ(generated_lines(), (std::vector<std::string>{"PT 20|30|" + text_of(0), "PT 40|50|" + text_of(1), "ET",
                                                         "PP 2", "BT", "SFTimes-Bold|8", "PT 1|2|" + text_of(0)}));
  EXPECT_EQ(driver.starter.started.size(), 1u);
}

TEST_F(ParametricPrint, ATemplateForAnotherFormWritesOnlyTheFrame) {
  ASSERT_TRUE(print({"CF Strade", "PR0|20|30", "NE0|4|4"}));
  EXPECT_EQ(generated_lines(), std::vector<std::string>{});
  EXPECT_TRUE(driver.starter.started.empty());
}

TEST_F(ParametricPrint, DetailColumnPrintsEveryRowOrTheOneAsked) {
  brenvox::forms::Grid& grid = form->Grid1(kEventsGrid);

  ASSERT_GE(grid.rows(), 3) << "the customer has two events at least";
  const int column = first_editor(kEventsGrid);
  auto cell = [&](int row) {
    grid.set_row(row);
    records::EditGridRow(*form, kEventsGrid, false, false);
    const auto& editor = form->Fendrix2(column);
    return editor.valdecod().empty() ? editor.text() : editor.valdecod();
  };
  std::vector<std::string> every;
  for (int r = 1; r < grid.rows(); ++r) every.push_back("PT 40|100|" + cell(r));
  const int rows = grid.rows();
  struct Case {
    int n;
    std::vector<std::string> lines;
  };
  std::vector<Case> cases = {{1, {"PT 40|100|" + cell(1)}}, {2, {"PT 40|100|" + cell(2)}},
                             {rows, {"PT 40|100|" + cell(1)}}};
  Case all{0, {}};
  for (int r = 1; r < rows; ++r) all.lines.push_back("PT 40|" + std::to_string(100 - 10 * (r - 1)) + "|" + cell(r));
  cases.push_back(all);
  for (const Case& c : cases) {
    ASSERT_TRUE(print({"CF Utenti", "PG" + std::to_string(column) + "|40|100|" + std::to_string(c.n)}));
    EXPECT_EQ(generated_lines(), c.lines) << "row " << c.n;
    EXPECT_EQ(grid.row(), c.n > 0 && c.n < rows ? c.n : c.n == 0 ? rows - 1 : 1) << "row " << c.n;
  }
  // A column past the editors, or one of the last grid's beyond its count.
  ASSERT_TRUE(print({"CF Utenti", "PG" + std::to_string(form->Fendrix2().size()) + "|40|100|0"}));
  EXPECT_EQ(generated_lines(), std::vector<std::string>{});
}

TEST_F(ParametricPrint, EventsAreAddedAndDeletedAfterAQuestion) {
  form->Fendrix1(4).set_input("16122026");
  const std::string before = events("5");
  expect_box("Confermi la generazione dell'evento 5 preavviso PREAVVISO DI DISTACCO ?", MsgAnswer::cancel);
  expect_box("Confermi la generazione dell'evento 5 preavviso PREAVVISO DI DISTACCO ?", MsgAnswer::ok);
  expect_box("Confermi la generazione dell'evento 77  ?", MsgAnswer::cancel);
  ASSERT_TRUE(print({"CF Utenti", "NE0|4|5 preavviso", "NE0|4|5 preavviso", "NE0|4|77"}));
  settle();
  EXPECT_EQ(events("5"), std::to_string(std::stoi(before) + 1));
  EXPECT_EQ(row("select intop, intdata from mov__int where intposiz == 10020 and intev == 5 and intdata == "
                "'16122026';"),
            std::to_string(site->state.OperatorCode) + "|16/12/2026");

  expect_box("Confermi la cancellazione dell'evento 5 PREAVVISO DI DISTACCO ?", MsgAnswer::ok);
  ASSERT_TRUE(print({"CF Utenti", "DE0|5"}));
  settle();
  EXPECT_EQ(events("5"), "0");
}

TEST_F(ParametricPrint, AFieldValueNeverChangesTheEventStatement) {
  const std::string all = count("mov__int", "1 == 1");
  // A position that is no number stops the print before any question.
  form->Fendrix1(0).set_valore(FormValue::text("10020 or 1 == 1"));
  EXPECT_FALSE(print({"CF Utenti", "DE0|4", "PR1|1|1"}));
  EXPECT_TRUE(driver.starter.started.empty());
  form->Fendrix1(0).set_valore(FormValue::real(10020));
  // A date's quote stays inside its literal: the engine refuses the date.
  form->Fendrix1(4).set_input("16122026', 1, 4); delete mov__int where 1 == 1; --");
  expect_box("Confermi la generazione dell'evento 4 SOLLECITO DI PAGAMENTO ?", MsgAnswer::ok);
  print({"CF Utenti", "NE0|4|4"});
  settle();
  EXPECT_EQ(count("mov__int", "1 == 1"), all);
}

TEST_F(ParametricPrint, FailuresStopThePrintWithoutAWord) {
  const std::vector<std::vector<std::string>> templates = {
      {"CF Utenti", "NE999|4|4"},    // a field the form lacks
      {"CF Utenti", "DE0|4|4", "DE-1|4"},
      {"CF Utenti", "PR1|1|40000"},  // beyond the 16-bit range
  };
  expect_box("Confermi la cancellazione dell'evento 4|4 SOLLECITO DI PAGAMENTO ?", MsgAnswer::cancel);
  for (const auto& lines : templates) EXPECT_FALSE(print(lines)) << lines[1];
  EXPECT_FALSE(PrintParametric(app, services->site, *form, folder() + "/Manca.txt"));
  EXPECT_TRUE(driver.starter.started.empty());
}

}  // namespace
}  // namespace tavrel::printing
