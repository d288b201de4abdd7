// The customer card of a demonstration customer loaded in the real customer
// form on the real engine: the script it writes against a golden one (every
// grid shown, so that a row passes the foot of the first page), the
// renderer started on it, the PDF that the renderer makes of it, and the
// prints that stop before the renderer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/customers/customer_form.h"
#include "app/testing/demo_site_fixture.h"
#include "app/printing/customer_card.h"
#include "app/printing/tests/customer_print_fixture.h"
#include "app/printing/tests/script_files.h"
#include "app/testing/golden_file.h"
#include "renderer/tests/support/pdf_probe.h"
#include "platform/os/tests/beside_this_program.h"

namespace tavrel::printing {
namespace {

namespace fs = std::filesystem;

using testing::kInstallation;
using testing::tool_missing;

class CustomerCard : public testing::CustomerPrintTest {
 protected:
  // Finds the customer by supply position and shows every detail grid.
  void load(const std::string& position) {
    find_customer(position);
    for (brenvox::forms::Grid* grid : form->Grid1()) grid->set_visible(true);
  }
  // Gives the customer enough interventions for the grids to pass the foot
  // of the first page.
  void add_interventions(const std::string& position, int count) {
    for (int day = 1; day <= count; ++day) {
      site->checker.TestoDal = "insert into mov__int (intposiz, intdata, intop, intev) values (" + position + ", '" +
                               (day < 10 ? "0" : "") + std::to_string(day) + "032026', 1, 4);";
      ASSERT_EQ(site->checker.Send(), 0);
      ASSERT_EQ(site->checker.ExecStatement(), 0);
    }
  }
  // One line of the card's script found by its position prefix, "(none)"
  // when there is none.
  std::string line_at(const std::string& prefix) const {
    const std::string text = "\r\n" + script_text();
    const std::size_t at = text.find("\r\n" + prefix);
    if (at == std::string::npos) return "(none)";
    return text.substr(at + 2, text.find("\r\n", at + 2) - at - 2);
  }
  std::string script_path() const { return site->data_folder() + "/Report/Ut.txt"; }
  std::string template_path() const { return site->data_folder() + "/Report/Scheda.txt"; }
  // The script with the site's folder replaced by the placeholder.
  std::string script_text() const {
    return testing::script_with_site_placeholder(script_path(), site->data_folder());
  }
};

TEST_F(CustomerCard, ScriptMatchesTheGoldenOneAndTheRendererStartsOnIt) {
  add_interventions("10020", 26);
  load("10020");
  PrintCustomerCard(app, services->site, *form);

  ASSERT_EQ(driver.starter.started.size(), 1u);
  const brenvox::forms::ProgramStart& start = driver.starter.started[0];
  EXPECT_EQ(start.arguments, (std::vector<std::string>{std::string(kInstallation) + "/stampa", script_path()}));
  EXPECT_EQ(start.mode, brenvox::forms::WindowMode::minimized);
  EXPECT_FALSE(start.wait);
  EXPECT_EQ(site->state.Corvinde1->Tipo, brenvox::corvinde::tipo::kInteractive);
  EXPECT_TRUE(site->state.ReloginFlag);
  for (brenvox::forms::Grid* grid : form->Grid1()) EXPECT_EQ(grid->row(), grid->rows() - 1) << grid->tooltip();

  const std::string actual = script_text();
  tavrel::testing::expect_golden(actual, ::brenvox::testing::beside_this_program(TAVREL_CARD_GOLDEN), ::brenvox::testing::beside_this_program(TAVREL_CARD_ACTUAL));
  // The row that passes the foot: its first cell stays on page one, the
  // rest of it starts page two at 680 and the next row follows at 670.
  const std::size_t second_page = actual.find("\r\nFF\r\n", actual.find("FF") + 2);
  ASSERT_NE(second_page, std::string::npos);
  const std::size_t last_cell = actual.rfind("\r\nPT ", actual.rfind("\r\nET\r\n", second_page));
  EXPECT_EQ(actual.substr(last_cell + 2, 20), "PT 35|40|25/03/2026\r");
  // The date column of the events grid takes its width in points.
  const int second_x = 35 + int(std::nearbyint(form->Grid1(5).col_width(0) / 20.0));
  const std::size_t rest = actual.find("\r\nPT " + std::to_string(second_x) + "|680|", second_page);
  EXPECT_NE(rest, std::string::npos);
  EXPECT_LT(rest, actual.find("\r\nPT 35|670|", second_page));
}

TEST_F(CustomerCard, RendererMakesAPdfWithTheCustomersNameAndCode) {
  if (tool_missing("qpdf") || tool_missing("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext (poppler-utils) missing";
  add_interventions("10003", 24);
  load("10003");
  const std::string name = shown(*form, 1);
  PrintCustomerCard(app, services->site, *form);
  ASSERT_EQ(driver.starter.started.size(), 1u);

  const std::string pdf = testing::rendered_pdf(::brenvox::testing::beside_this_program(STAMPA_PROGRAM), script_path());
  EXPECT_TRUE(brenvox::testing::pdf_is_valid(pdf));
  const std::string text = brenvox::testing::pdf_text(pdf, 1);
  EXPECT_NE(text.find(name.substr(0, name.find(' '))), std::string::npos) << text;
  EXPECT_NE(text.find("10.003"), std::string::npos) << text;
  EXPECT_GE(brenvox::testing::pdf_page_count(pdf), 2);
  // The grids are wider than the paper: written smaller, every column is
  // on the page, the last ones too, and no year shows a grouping dot.
  for (const char* title : {"Categoria", "Matricola", "Imp.Pagato", "Categ."})
    EXPECT_NE(text.find(title), std::string::npos) << title;
  EXPECT_EQ(text.find("2.026"), std::string::npos) << text;
  for (const brenvox::testing::PdfWord& word : brenvox::testing::pdf_words(pdf, 1))
    EXPECT_LE(word.x_max, 570) << word.text;
}

TEST_F(CustomerCard, LinesFollowTheFormsFields) {
  // The holiday homes' categories say that they have no annual minimum.
  site->checker.TestoDal = "update mov__cat set cacormin = 1 where cacodic == 2;";
  ASSERT_EQ(site->checker.Send(), 0);
  ASSERT_EQ(site->checker.ExecStatement(), 0);
  load("10020");
  using brenvox::controls::FormValue;
  struct Case {
    const char* what;
    int field;
    FormValue value;   // the Valore set
    const char* text;  // or else the text shown
    const char* prefix;
    const char* line;
  };
  const Case cases[] = {
      {"credit", 45, FormValue::real(12.5), nullptr, "PT 375|739|",
       "PT 375|739|Il cliente ha un CREDITO su scheda di: 12,50 Euro"},
      {"debit", 45, FormValue::real(-1234.5), nullptr, "PT 375|739|",
       "PT 375|739|Il cliente ha un DEBITO su scheda di: 1.234,50 Euro"},
      {"no balance", 45, FormValue::real(0), nullptr, "PT 375|739|", "PT 375|739|Il cliente non ha CREDITO su scheda"},
      {"sewer removal", 19, {}, "S", "PT 170|700|", "PT 170|700|ATTIVO"},
      {"sewer removal lower case", 19, {}, "s", "PT 170|700|", "PT 170|700|NON ATTIVO"},
      {"sewer treatment", 20, {}, "S", "PT 353|700|", "PT 353|700|ATTIVO"},
      {"sewer treatment empty", 20, {}, "", "PT 353|700|", "PT 353|700|NON ATTIVO"},
      {"supply ended within the category's validity", 6, *FormValue::date({2026, 6, 30}), nullptr, "PT 450|760|",
       "PT 450|760|Minimo annuo: No"},
      // A code that is no number sends no query: no engine error, no correction.
      {"no category", 23, {}, nullptr, "PT 450|760|", "PT 450|760|Minimo annuo: 0"},
      {"category that is no number", 23, FormValue::text("2 or 1==1"), nullptr, "PT 450|760|",
       "PT 450|760|Minimo annuo: 0"},
  };
  for (const Case& c : cases) {
    brenvox::fendrix::InputField& field = form->Fendrix1(c.field);
    const FormValue old_value = field.valore();
    const std::string old_text = field.text();
    if (c.text) {
      field.set_text(c.text);
    } else {
      field.set_valore(c.value);
    }
    PrintCustomerCard(app, services->site, *form);
    EXPECT_EQ(line_at(c.prefix), c.line) << c.what;
    field.set_valore(old_value);
    field.set_text(old_text);
  }
  EXPECT_EQ(driver.starter.started.size(), std::size(cases));
}

// A category code of a thousand shows as the clerk types it, "1000", and
// the card reads that category's row, not category 1's.
TEST_F(CustomerCard, ACategoryOfAThousandReadsItsOwnRow) {
  for (const char* statement :
       {"insert into mov__cat (cacodic, cadescr, cadatin, cadatfi, cacormin) "
        "values (1000, 'GRANDI UTENZE', '01012025', '31122026', 1);",
        "update ana__ute set utcateg = 1000 where utposiz == 10003;"}) {
    site->checker.TestoDal = statement;
    ASSERT_EQ(site->checker.Send(), 0);
    ASSERT_EQ(site->checker.ExecStatement(), 0);
  }
  ASSERT_EQ(row("select cacormin from mov__cat where cacodic == 1;"), "0");
  load("10003");
  ASSERT_EQ(shown(*form, 23), "1000");
  form->Fendrix1(6).set_valore(*brenvox::controls::FormValue::date({2026, 6, 30}));
  PrintCustomerCard(app, services->site, *form);
  EXPECT_EQ(line_at("PT 450|760|"), "PT 450|760|Minimo annuo: No");
}

TEST_F(CustomerCard, MissingTemplateOrUnwritableScriptStartsNoRenderer) {
  load("10003");
  fs::create_directory(script_path());
  expect_box("Non riesco a scrivere il file " + script_path() + ": la scheda non viene stampata.");
  PrintCustomerCard(app, services->site, *form);
  fs::remove(script_path());

  fs::remove(template_path());
  expect_box("Manca il modello di stampa " + template_path() + ": la scheda non viene stampata.");
  PrintCustomerCard(app, services->site, *form);
  EXPECT_TRUE(driver.starter.started.empty());
  EXPECT_FALSE(fs::exists(script_path()));
}

}  // namespace
}  // namespace tavrel::printing
