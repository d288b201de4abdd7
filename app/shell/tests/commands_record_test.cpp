// The toolbar's dispatcher and the record commands on the recording double:
// what each key does to the active window, the guards that make the
// commands do nothing, the menu's F3, F4 and F5, a detail row's save, the
// detail toggles, the parametric print's dialog and the change of work area.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/records/detail_rows.h"
#include "app/records/tests/detail_forms.h"
#include "app/shell/tests/commands_fixture.h"
#include "platform/forms/keys.h"

namespace tavrel::shell::testing {
namespace {

using brenvox::MsgAnswer;
using brenvox::MsgButtons;
namespace vk = brenvox::forms::vk;

// Sends toolbar keys and function keys to the active window and checks what reaches the recorded
// client, which boxes and dialogs appear and how the shared state changes. Most commands look at
// the active child and at RecordMode and GridCount in that state, so the tests set these directly
// to reach a guard. The helpers open a window, put it into the wanted mode and drop the query
// texts sent so far, so that programs() holds just what the command under test sent.
constexpr int kF3 = vk::kF1 + 2, kF4 = vk::kF1 + 3, kF5 = vk::kF1 + 4;

// Scelta, the change of work area, is missing on purpose: it raises a question of its own and has
// its own tests at the end.
const char* const kEveryKey[] = {"New",  "Salva",      "Print",      "Cut",     "Left",  "Center", "Right",
                                 "More", "Note",       "Interventi", "Misuratori", "Ricerca", "Param", "Duplica"};

class RecordCommandsTest : public CommandsTest {
 protected:
  // A window of the streets' layout named `name`, opened by the menu's
  // streets item, then treated as loaded.
  CountingForm& open_loaded(std::string_view name = "Strade") {
    add_window(name);
    // Puts the maker under the streets' name as well, so the menu's streets item opens a window of
    // whatever name the test asked for. That is how the list copy and the statement become active
    // children.
    state.data_form_makers["Strade"] = state.data_form_makers.find(name)->second;
    choose({"Archivi", "Strade"});
    CountingForm& form = last_made();
    form.set_record_mode(records::record_mode::kLoaded);
    // The guards read the shared mode and not the form's own, so both have to be set for the
    // window to count as loaded.
    state.RecordMode = records::record_mode::kLoaded;
    // Drops what opening the window sent, so that later checks see the command's texts alone.
    forget_programs();
    return form;
  }
  // Runs every key and every F-key; none may send a text or show a box.
  void expect_every_command_idle() {
    for (const char* key : kEveryKey) commands.ButtonClick(key);
    for (int key : {kF3, kF4, kF5}) driver.press(key);
    EXPECT_TRUE(programs().empty());
    EXPECT_TRUE(driver.boxes.shown.empty());
    EXPECT_TRUE(driver.dialogs.asked.empty());
  }
};

// The same keys are tried with no child at all and with the list copy active. In the second case
// F3 must not clear the window either, which its unchanged mode shows.
TEST_F(RecordCommandsTest, WithoutAChildOrOnTheListCopyNothingHappens) {
  expect_every_command_idle();

  CountingForm& copy = open_loaded(records::form_name::kListCopy);
  expect_every_command_idle();
  EXPECT_EQ(copy.prints + copy.cuts, 0);
  EXPECT_EQ(copy.record_mode(), records::record_mode::kLoaded);
}

TEST_F(RecordCommandsTest, RecordCommandsNeedARecordModeAndAGridCount) {
  CountingForm& form = open_loaded();
  struct Case {
    std::int16_t record_mode, grid_count;
  };
  // Each pair stops the commands for one reason: mode 0, mode -1, or a grid count of -1 with mode
  // 1. The form itself stays loaded throughout, so it is the shared state that decides.
  for (const Case c : {Case{0, 0}, Case{-1, 0}, Case{1, -1}}) {
    SCOPED_TRACE(::testing::Message() << c.record_mode << "," << c.grid_count);
    state.RecordMode = c.record_mode;
    state.GridCount = c.grid_count;
    // Duplica has no function key in this test, so it is tried from the toolbar alone.
    for (const char* key : {"Salva", "Ricerca", "Duplica"}) commands.ButtonClick(key);
    for (int key : {kF4, kF5}) driver.press(key);
    EXPECT_TRUE(programs().empty());
    EXPECT_TRUE(driver.boxes.shown.empty());
    EXPECT_EQ(state.ActiveDataForm, &form);  // as OpenForm left it, Ricerca never ran
  }
  // New still clears.
  driver.press(kF3);
  EXPECT_EQ(form.record_mode(), records::record_mode::kNew);
}

// For the window named Estratto both ways to search and save are idle although it is loaded, while
// New still clears it.
TEST_F(RecordCommandsTest, TheStatementTakesNewButNeitherSearchNorSave) {
  CountingForm& form = open_loaded("Estratto");
  for (const char* key : {"Salva", "Ricerca"}) commands.ButtonClick(key);
  for (int key : {kF4, kF5}) driver.press(key);
  EXPECT_TRUE(programs().empty());
  EXPECT_TRUE(driver.boxes.shown.empty());
  commands.ButtonClick("New");
  EXPECT_EQ(form.record_mode(), records::record_mode::kNew);
}

TEST_F(RecordCommandsTest, TheMenuKeysRunTheCommandsOnTheActiveWindow) {
  CountingForm& form = open_loaded();
  // F5: the engine's own question, here declined.
  driver.boxes.expect(box("Aggiorno Strade ?", MsgAnswer::cancel));
  driver.press(kF5);
  EXPECT_EQ(driver.boxes.pending(), 0u);
  // F4: the search with the form's values.
  state.ActiveDataForm = nullptr;
  // A number becomes an equality without decimals, STCODIC = 12, unlike the text search further
  // down, which uses LIKE.
  form.Fendrix1(0).set_valore(brenvox::controls::FormValue::real(12));
  driver.boxes.expect(box("Nessun elemento trovato per la selezione richiesta"));
  driver.press(kF4);
  // The pointer was cleared above, so it is the search that has set it to the active window.
  EXPECT_EQ(state.ActiveDataForm, &form);
  EXPECT_EQ(programs(), (std::vector<std::string>{std::string(records::testing::kStreetsSelection) +
                                                  " ANA__STR.STCODIC = 12 for extract;"}));
  // F3: new record.
  driver.press(kF3);
  EXPECT_EQ(form.record_mode(), records::record_mode::kNew);
}

// What was typed into the focused field counts without Enter or Tab; a
// text the field refuses stops the command after the field's own message.
TEST_F(RecordCommandsTest, TextTypedIntoTheFocusedFieldCountsForSearchSaveAndPrint) {
  CountingForm& form = open_loaded();
  // No Tab or Enter follows: the command itself has to confirm the field first. Otherwise the
  // search would run without the VIA% condition.
  driver.type_into(form.Fendrix1(1), "VIA%");
  driver.boxes.expect(box("Nessun elemento trovato per la selezione richiesta"));
  driver.press(kF4);
  EXPECT_EQ(programs(), (std::vector<std::string>{std::string(records::testing::kStreetsSelection) +
                                                  " ANA__STR.STDESCR LIKE 'VIA%' for extract;"}));
  forget_programs();

  driver.type_into(form.Fendrix1(4), "X");
  // The field's own message is the one box expected; the save's question must not follow it.
  driver.boxes.expect(box("Valore non accettabile"));
  driver.press(kF5);
  EXPECT_EQ(driver.boxes.pending(), 0u);
  EXPECT_TRUE(programs().empty()) << "no save after the refusal";

  // The window's print finds the typed text confirmed.
  form.Fendrix1(4).set_text("");
  driver.type_into(form.Fendrix1(1), "VIA ROMA");
  commands.ButtonClick("Print");
  EXPECT_EQ(form.prints, 1);
  // input() holds the confirmed text, so the confirmation came before the window's own print
  // ended.
  EXPECT_EQ(form.Fendrix1(1).input(), "VIA ROMA");
}

TEST_F(RecordCommandsTest, PrintAndCutAreTheWindowsOwn) {
  CountingForm& form = open_loaded();
  commands.ButtonClick("Print");
  commands.ButtonClick("Cut");
  commands.ButtonClick("Cut");
  commands.ButtonClick("print");  // keys match with case
  // One print and two cuts: the lower-case key added nothing.
  EXPECT_EQ(form.prints, 1);
  EXPECT_EQ(form.cuts, 2);
}

TEST_F(RecordCommandsTest, ParametricPrintAsksForATemplateInTheSitesFolder) {
  CountingForm& form = open_loaded();
  // No answer is queued for the dialog, which therefore returns as cancelled.
  commands.ButtonClick("Param");  // cancelled: nothing said, nothing written
  ASSERT_EQ(driver.dialogs.asked.size(), 1u);
  EXPECT_EQ(driver.dialogs.asked[0].title, kTemplateDialogTitle);
  EXPECT_EQ(driver.dialogs.asked[0].initial_folder, program_path(context.site, "\\Parametriche"));
  const std::string script = folder.path() + "/Report/Par" + std::to_string(state.OperatorCode) + ".txt";
  EXPECT_FALSE(std::filesystem::exists(script));

  // The temporary folder starts empty, so the test makes the folder for the script and the one for
  // the template.
  std::filesystem::create_directories(folder.path() + "/Report");
  std::filesystem::create_directories(folder.path() + "/Parametriche");
  const std::string chosen = folder.path() + "/Parametriche/lettera.txt";
  // The line PR1|40|700 asks for field 1 at 40 and 700 and comes out as PT 40|700|VIA ROMA. The CF
  // line names the window and is not copied to the script.
  std::ofstream(chosen, std::ios::binary) << "CF Strade\r\nPR1|40|700\r\n";
  form.Fendrix1(1).set_text("VIA ROMA");
  driver.dialogs.answers.push_back(chosen);
  commands.ButtonClick("Param");
  ASSERT_EQ(driver.starter.started.size(), 1u);
  EXPECT_EQ(driver.starter.started[0].arguments, (std::vector<std::string>{"/opt/tavrel/bin/stampa", script}));
  std::ifstream in(script, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(text, "FF\r\nFT" + chosen + "\r\nPP 1\r\nBT\r\nPT 40|700|VIA ROMA\r\nET\r\n");
}

// Works on the rules window, which has one detail grid. It calls the maker directly instead of
// going through the menu, opens the form and lets the pending events finish before the tests
// begin. The grid count must then be 1, or the detail commands would have nothing to act on.
class DetailCommandsTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    add_window("Regole", records::testing::kRulesForm);
    form = &*std::static_pointer_cast<CountingForm>(state.data_form_makers.at("Regole")(app, state));
    records::OpenForm(*form, true, "");
    app.run_until_idle();
    ASSERT_EQ(state.GridCount, 1);
    forget_programs();
  }
  CountingForm* form = nullptr;
};

TEST_F(DetailCommandsTest, SavingADetailRowNeedsASavedMasterRecord) {
  // With the editors of grid 0 open, Salva means the detail row and not the master record.
  records::EditGridRow(*form, 0, true, true);
  ASSERT_EQ(state.EditingGrid, 0);
  // A master record that is still new has no saved row to which a detail could belong, so the save
  // stops with a box and sends nothing.
  state.RecordMode = records::record_mode::kNew;
  driver.boxes.expect(box(kSaveMasterFirst, MsgAnswer::ok, MsgButtons::ok));
  commands.Salva();
  EXPECT_TRUE(programs().empty());
  EXPECT_EQ(state.EditingGrid, 0);  // the editors stay open

  // Loaded: the row's own save, here with nothing typed in it.
  state.RecordMode = records::record_mode::kLoaded;
  form->set_record_mode(records::record_mode::kLoaded);
  // Gives the master record its key, so that the save gets as far as the row and fails there
  // because the row is empty.
  form->Fendrix1(records::testing::rules::kId).set_valore(brenvox::controls::FormValue::real(418));
  state.ReloginFlag = true;  // a new row
  driver.boxes.expect(box(records::kEmptyRow));
  commands.Salva();
  EXPECT_TRUE(programs().empty());
}

// Left belongs to grid 0. Hiding the grid must also close its editors and set EditingGrid back to
// -1; otherwise a later save would still go to a row that is no longer visible.
TEST_F(DetailCommandsTest, ToggleKeysShowAndHideTheirOwnGridAndCloseItsEditors) {
  brenvox::forms::Grid& grid = form->Grid1(0);
  ASSERT_TRUE(grid.visible());
  records::EditGridRow(*form, 0, true, true);
  ASSERT_TRUE(state.GridEditorsShown[0]);

  commands.ButtonClick("Left");
  EXPECT_FALSE(grid.visible());
  EXPECT_FALSE(state.GridEditorsShown[0]);
  EXPECT_EQ(state.EditingGrid, -1);
  // Grid 1 and beyond do not exist on this window.
  for (const char* key : {"Center", "Right", "More", "Note", "Interventi", "Misuratori"}) commands.ButtonClick(key);
  EXPECT_FALSE(grid.visible());
  commands.ButtonClick("Left");
  EXPECT_TRUE(grid.visible());
  // Showing and hiding is done on the window alone, without a query.
  EXPECT_TRUE(programs().empty());
}

TEST_F(RecordCommandsTest, ChangeOfAreaAnsweredNoChangesNothing) {
  open_loaded();
  state.CurrentArea = "AREA1";
  driver.boxes.expect(
      box("Confermi la disconnessione dell'attuale area di lavoro AREA1?", MsgAnswer::no, MsgButtons::yes_no));
  commands.ButtonClick("Scelta");
  // After the answer No the window stays open, the flag stays clear and Main is not run.
  EXPECT_EQ(app.children().size(), 1u);
  EXPECT_FALSE(state.ReloginFlag);
  EXPECT_EQ(main_runs, 0);
}

TEST_F(RecordCommandsTest, ChangeOfAreaUnloadsEveryChildThenRunsMainAgain) {
  add_window("Strade");
  add_window(records::form_name::kListCopy);
  choose({"Archivi", "Strade"});
  choose({"Archivi", "Strade"});
  // Makes the third click open a list copy, the window on which the record commands stay idle. The
  // change of area must work from there too and unload it with the two others.
  state.data_form_makers["Strade"] = state.data_form_makers[records::form_name::kListCopy];
  choose({"Archivi", "Strade"});
  ASSERT_EQ(app.active_child()->name(), records::form_name::kListCopy);
  ASSERT_EQ(app.children().size(), 3u);
  state.CurrentArea = "AREA2";
  // Starts at -1, so the 0 expected below shows both that Main ran and that the children were gone
  // by then.
  int children_when_main_ran = -1;
  context.run_main = [&] {
    children_when_main_ran = int(app.children().size());
    // The flag must be set before Main starts, because Main reads it first to decide whether the
    // main window is kept.
    EXPECT_TRUE(state.ReloginFlag);
  };
  driver.boxes.expect(box("Confermi la disconnessione dell'attuale area di lavoro AREA2?", MsgAnswer::yes));
  commands.ButtonClick("Scelta");
  EXPECT_EQ(children_when_main_ran, 0);
  EXPECT_TRUE(state.ReloginFlag);
  EXPECT_EQ(app.active_child(), nullptr);
}

}  // namespace
}  // namespace tavrel::shell::testing
