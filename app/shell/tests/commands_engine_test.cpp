// The menu and the record commands on the real engine and a demonstration
// site: two street windows from the menu, a street typed and saved with F5
// and found again with F4, the billing periods' reserved document series,
// and a street printed through the shipped parametric template.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/testing/demo_site_fixture.h"
#include "app/printing/print_templates.h"
#include "app/shell/tests/commands_fixture.h"
#include "platform/forms/keys.h"

namespace tavrel::shell::testing {
namespace {

using brenvox::MsgAnswer;
using brenvox::MsgButtons;
using brenvox::controls::FormValue;
using master_data::testing::trimmed;
namespace vk = brenvox::forms::vk;

// Drives the menu, the toolbar keys and the function keys against a real database and checks the
// outcome in its tables, in the forms' fields and in the script written for printing. SetUp puts a
// shell context, the record commands and the menu on the fixture's main window. Each test then
// opens its window through the menu and types into the fields as an operator would. Message boxes
// and file dialogs are answered from queues, so an answer has to be queued before the key or
// button that raises the question.
constexpr int kEngineF3 = vk::kF1 + 2, kEngineF4 = vk::kF1 + 3, kEngineF5 = vk::kF1 + 4;

class CommandsEngineTest : public master_data::testing::DemoSiteTest {
 protected:
  void SetUp() override {
    DemoSiteTest::SetUp();
    // As the demonstration site's company row has them.
    site->state.CompanyRecord.alfa02 = "P";
    // Each of these company fields reserves one document series: alfa02 that of PREVENTIVO, alfa03
    // that of RATA, alfa04 that of INTERESSI. The period test relies on these letters and replaces
    // alfa03 case by case.
    site->state.CompanyRecord.alfa03 = "R";
    site->state.CompanyRecord.alfa04 = "I";
    // The data folder does not exist on purpose; a test that writes files has to set a real one on
    // the context first.
    context = std::make_unique<ShellContext>(ShellContext{.app = app,
                                                                   .state = site->state,
                                                                   .site = site_in("/nonexistent"),
                                                                   .installation_folder = "",
                                                                   .arguments = {},
                                                                   .version = program_version(),
                                                                   .help_file = "",
                                                                   .run_main = {}});
    commands = std::make_unique<RecordCommands>(*context);
    build_main_menu(*main_window, *context, *commands);
  }
  // The cast to a reference throws std::bad_cast when the active child is not a data form, so a
  // wrong window ends the test here and not at some later field.
  records::DataForm& open_from_menu(const std::string& caption) {
    driver.click_menu(*main_window, {"Archivi", caption});
    return dynamic_cast<records::DataForm&>(*app.active_child());
  }
  // Types the pairs in the order given, which need not be that of the field numbers. The Tab after
  // each text leaves the field and so confirms what was typed.
  void fill(records::DataForm& form, std::initializer_list<std::pair<int, const char*>> texts) {
    for (const auto& [field, text] : texts) {
      driver.type_into(form.Fendrix1(field), text);
      driver.press(vk::kTab);
    }
  }
  // A count gives exactly one row; any other number of rows means that the statement failed, and
  // the returned text then shows up in the comparison's message.
  std::string count(const std::string& table, const std::string& where) {
    const auto found = rows("select count(*) from " + table + " where " + where + ";");
    return found.size() == 1 ? found[0] : "(failed)";
  }

  // Declared before the commands, which keep working on this same context, so that it is destroyed
  // after them. Changes a test makes to it later are seen by the commands.
  std::unique_ptr<ShellContext> context;
  std::unique_ptr<RecordCommands> commands;
};

// The second click must make a new, empty window and leave the first one with its text, here
// already turned to upper case by the field.
TEST_F(CommandsEngineTest, StreetsTwiceFromTheMenuAreTwoClearedWindows) {
  records::DataForm& first = open_from_menu("Strade");
  fill(first, {{1, "via delle rose"}});
  records::DataForm& second = open_from_menu("Strade");
  EXPECT_NE(&first, &second);
  EXPECT_EQ(app.children().size(), 2u);
  EXPECT_EQ(second.record_mode(), records::record_mode::kNew);
  for (const auto* field : second.Fendrix1()) EXPECT_EQ(field->text(), "") << field->name() << field->index();
  EXPECT_EQ(trimmed(first.Fendrix1(1).text()), "VIA DELLE ROSE");
}

TEST_F(CommandsEngineTest, AStreetSavedWithF5IsFoundAgainWithF4) {
  records::DataForm& form = open_from_menu("Strade");
  // The double click on the code field makes the form propose a number, 13 with the demonstration
  // data; the queries below look the street up by it.
  driver.double_click(form.Fendrix1(0));
  ASSERT_EQ(form.Fendrix1(0).valore(), FormValue::real(13));
  fill(form, {{1, "via delle rose"}, {2, "017151"}, {4, "p"}});
  expect_box("Aggiorno Strade ?", MsgAnswer::ok);
  driver.press(kEngineF5);
  // The columns come back joined by bars. The 25050 was typed nowhere: it came with the town code
  // 017151. The typed p was stored as P.
  EXPECT_EQ(rows("select stdescr, st__cap, stfogna from ana__str where stcodic = 13;"),
            (std::vector<std::string>{"VIA DELLE ROSE|25050|P"}));

  // F3 empties the form first, so the description checked after F4 can only have come from the
  // database.
  driver.press(kEngineF3);
  EXPECT_EQ(form.record_mode(), records::record_mode::kNew);
  EXPECT_EQ(form.Fendrix1(1).text(), "");
  fill(form, {{0, "13"}});
  driver.press(kEngineF4);
  EXPECT_EQ(form.record_mode(), records::record_mode::kLoaded);
  EXPECT_EQ(trimmed(form.Fendrix1(1).text()), "VIA DELLE ROSE");
}

TEST_F(CommandsEngineTest, ReservedSeriesOfAPeriodAskBeforeTheSave) {
  struct Question {
    const char* kind;
    MsgAnswer answer;
  };
  struct Case {
    const char* series;
    std::string rata_series;  // alfa03 of the company
    std::vector<Question> questions;
    bool saved;
  };
  const Case cases[] = {
      {"", "R", {}, true},
      {"P", "R", {{"PREVENTIVO", MsgAnswer::cancel}}, false},
      {"P", "R", {{"PREVENTIVO", MsgAnswer::ok}}, true},
      {"Z", "R", {}, true},
      // A series reserved twice asks both, in order.
      {"I", "I", {{"INTERESSI", MsgAnswer::ok}, {"RATA", MsgAnswer::cancel}}, false},
      {"I", "I", {{"INTERESSI", MsgAnswer::ok}, {"RATA", MsgAnswer::ok}}, true},
  };
  records::DataForm& form = open_from_menu("Periodi");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "series \"" << c.series << "\" then " << c.questions.size() << " questions");
    site->state.CompanyRecord.alfa03 = c.rata_series;
    // Starts a new record for each case, also after one that was refused and whose values still
    // stand in the form.
    driver.press(kEngineF3);
    driver.double_click(form.Fendrix1(0));
    // The proposed code is kept as text, because the count below finds the period's row by it.
    const std::string code = brenvox::controls::display_text(form.Fendrix1(0).valore());
    fill(form, {{1, "01012027"}, {2, "28022027"}, {10, "2027"}, {3, "prova"}, {4, "30"}, {5, "4"}, {7, "4"},
                {6, "D"}, {9, c.series}});
    for (const Question& q : c.questions) {
      // The expected text is in a single-byte character set, where E8 is the accented e, and it
      // ends with a blank; both must match the box exactly.
      const std::string question = std::string("Attenzione! L'Alfa documento fiscale indicata \xE8 riservata alle ") +
                                   "fatture di tipo:" + q.kind + ". Confermi l'assegnazione a questo periodo ";
      driver.boxes.expect(box(question, q.answer, MsgButtons::ok_cancel));
    }
    // The ordinary question of the save comes after the reserved ones, and just when each of those
    // was confirmed.
    if (c.saved) expect_box("Aggiorno Periodi ?", MsgAnswer::ok);
    commands->ButtonClick("Salva");
    // Nothing left in the queue proves that each expected question was really asked.
    EXPECT_EQ(driver.boxes.pending(), 0u);
    EXPECT_EQ(count("perio", "codice = " + code), c.saved ? "1" : "0");
    if (!c.saved) {
      EXPECT_EQ(form.record_mode(), records::record_mode::kNew);
    }
  }
  // Cancel is the default button of the questions.
  for (const auto& shown : driver.boxes.shown) {
    // Leaves out the boxes of the save itself. Buttons count from zero, so 1 is the second of OK
    // and Cancel.
    if (shown.text.starts_with("Attenzione!")) {
      EXPECT_EQ(shown.default_button, 1);
    }
  }
}

TEST_F(CommandsEngineTest, ParamPrintsTheShownStreetThroughTheShippedTemplate) {
  // Replaces the folder that does not exist from SetUp by the fixture's own, where the templates
  // are installed and the script is written.
  context->site.data_folder = site->data_folder();
  context->installation_folder = "/opt/tavrel";
  std::string error;
  ASSERT_TRUE(printing::install_parametric_templates(site->data_folder() + "/Parametriche", &error)) << error;
  records::DataForm& form = open_from_menu("Strade");
  fill(form, {{0, "1"}});
  driver.press(kEngineF4);
  ASSERT_EQ(form.record_mode(), records::record_mode::kLoaded);

  const std::string chosen = site->data_folder() + "/Parametriche/Strade.txt";
  driver.dialogs.answers.push_back(chosen);
  commands->ButtonClick("Param");
  ASSERT_EQ(driver.dialogs.asked.size(), 1u);
  EXPECT_EQ(driver.dialogs.asked[0].initial_folder, site->data_folder() + "/Parametriche");
  // The script's name carries the operator's code, so operators with different codes write to
  // different files.
  const std::string script =
      site->data_folder() + "/Report/Par" + std::to_string(site->state.OperatorCode) + ".txt";
  ASSERT_EQ(driver.starter.started.size(), 1u);
  // The starter records the call: the print program from the installation folder, with the script
  // as its one argument.
  EXPECT_EQ(driver.starter.started[0].arguments, (std::vector<std::string>{"/opt/tavrel/stampa", script}));
  // Read as binary, so that the carriage returns compared below are the bytes in the file.
  std::ifstream in(script, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_TRUE(text.starts_with("FF\r\nFT" + chosen + "\r\nPP 1\r\nBT\r\n")) << text;
  // Looks for single lines and not for the whole text, so that other lines of the shipped template
  // do not matter. The town's name shows that more than the street's own code is printed.
  for (const char* value : {"PT 160|755|VIA ROMA", "PT 160|740|PROVAGLIO D'ISEO", "PT 160|725|25050"})
    EXPECT_NE(text.find(value), std::string::npos) << value << " in " << text;
  EXPECT_TRUE(text.ends_with("\r\nET\r\n"));
}

}  // namespace
}  // namespace tavrel::shell::testing
