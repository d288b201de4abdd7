// The main menu: its tree as built on the main window, the windows it
// opens (new instances, cleared or kept), the windows not available yet,
// the request mask's jobs and the file acquisition with the values they
// hand over, and the keyword-guarded bulk job.
#include <gtest/gtest.h>

#include "app/records/record_messages.h"
#include "app/shell/main_menu_table.h"
#include "app/shell/tests/commands_fixture.h"
#include "app/shell/window_opening.h"
#include "platform/forms/keys.h"

namespace tavrel::shell::testing {
namespace {

using brenvox::MsgAnswer;
using brenvox::forms::kCtrlMask;
using brenvox::forms::MenuItem;
using brenvox::forms::Shortcut;
namespace vk = brenvox::forms::vk;

// Checks the main menu from its built tree to the effect of a click. Items are looked up by name
// for their properties and chosen by their plain captions for their commands. A click makes its
// window through the maker registered in the shared state, so a test registers a counting form
// under the window's name first, or expects the box for a window that is not available. Jobs that
// share one window are told apart by the RequestCode and ServerMode they leave in that state.
class MainMenuTest : public CommandsTest {
 protected:
  // Throws with the name when there is no such item, so a misspelt name fails its test readably
  // instead of passing on a null pointer.
  MenuItem& item(std::string_view name) {
    MenuItem* found = main_window->menu().find(name);
    if (!found) throw std::out_of_range(std::string(name));
    return *found;
  }
};

TEST_F(MainMenuTest, BarHoldsTheMenusInOrderAndOnlyFinestraListsWindows) {
  std::vector<std::string> captions;
  for (const auto& menu : main_window->menu().items()) {
    captions.push_back(menu->caption());
    // Compares both ways: the window menu must have the list, and every other menu must not.
    EXPECT_EQ(menu->window_list(), menu->name() == "mnuWindow") << menu->name();
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"&Archivi", "&Elaborazioni", "&Riepiloghi", "&Utilities", "R&ichieste",
                                                "Fi&nestra", "&?", "Operazioni facilitate"}));
}

TEST_F(MainMenuTest, ItemsCarryTheirCaptionsShortcutsAndStates) {
  struct Case {
    const char* name;
    const char* caption;
    Shortcut shortcut;
    bool enabled, visible;
  };
  // Function keys have consecutive codes, so kF1 + 2 is F3, and the three record items take F3, F4
  // and F5 without Ctrl. mnuFileBar6 is a separator that exists but is hidden; the three disabled
  // items stay visible.
  const Case cases[] = {
      {"mnuFileStrade", "&Strade", {}, true, true},
      {"mnuMorosita", "&Morosit\xE0", {}, true, true},
      {"mnuFilePrint", "S&tampa...", {'P', kCtrlMask}, true, true},
      {"mnuFileBar6", "-", {}, true, false},
      {"mnuDelper", "&Cancella Periodo", {}, false, true},
      {"mnuAnag", "File per Anagrafe tributaria", {}, false, true},
      {"mnuInsPag", "Funzione inserimento pagamenti", {}, false, true},
      {"mnuNuovo", "Nuovo", {vk::kF1 + 2, 0}, true, true},
      {"mnuRicerca", "Ricerca", {vk::kF1 + 3, 0}, true, true},
      {"mnuSalva", "Salva", {vk::kF1 + 4, 0}, true, true},
      {"MnuPreTer", "Prepara file per terminalini", {}, true, true},
      {"mnuHelpAbout", "&Informazioni su Tavrel...", {}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MenuItem& found = item(c.name);
    EXPECT_EQ(found.caption(), c.caption);
    EXPECT_EQ(found.shortcut(), c.shortcut);
    EXPECT_EQ(found.enabled(), c.enabled);
    EXPECT_EQ(found.visible(), c.visible);
    EXPECT_FALSE(found.checked());
  }
  // A person reaches the items by their plain captions.
  EXPECT_EQ(main_window->menu().find_path({"Richieste", "Tabulato quantit\xE0"}), &item("mnuTQta"));
  EXPECT_TRUE(item("mnuHelpBar1").separator());
}

// A cleared window ends in the new-record mode, a kept one in the loaded mode. Parametri is the
// one case here that opens kept.
TEST_F(MainMenuTest, EveryClickOpensOneMoreWindowClearedOrKept) {
  struct Case {
    std::vector<std::string> path;
    const char* window;
    bool cleared;
  };
  const Case cases[] = {
      {{"Archivi", "Comuni"}, "Comuni", true},       {{"Archivi", "Nazioni"}, "Nazioni", true},
      {{"Archivi", "Parametri generali"}, "Parametri", false}, {{"Archivi", "Tipologie varie"}, "Tipo", true},
      {{"Archivi", "Operatori"}, "Operatori", true}, {{"Archivi", "Eventi"}, "Eventi", true},
      {{"Archivi", "Morosit\xE0"}, "Morosita", true}, {{"Elaborazioni", "Situazioni Richieste"}, "Elabora", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    add_window(c.window);
    // Windows of earlier cases stay open, so the count is taken anew for each case and must grow
    // by exactly two.
    const std::size_t before = app.children().size();
    // The second click shows that the menu makes another window and does not bring the first one
    // forward.
    for (int click = 0; click < 2; ++click) {
      choose(c.path);
      CountingForm& opened = last_made();
      EXPECT_EQ(opened.name(), c.window);
      EXPECT_EQ(app.active_child(), &opened);
      EXPECT_EQ(opened.record_mode(), c.cleared ? records::record_mode::kNew : records::record_mode::kLoaded);
    }
    EXPECT_EQ(app.children().size(), before + 2);
  }
}

TEST_F(MainMenuTest, MetersFromTheMenuKnowItAndAMissingWindowOpensNothing) {
  // No maker is registered yet, so the click ends in the box, and MeterFormContext must still be
  // empty afterwards.
  driver.boxes.expect(box(records::kWindowNotAvailable));
  choose({"Archivi", "Misuratori"});
  EXPECT_TRUE(app.children().empty());
  EXPECT_EQ(state.MeterFormContext, "");

  add_window("Misuratori");
  // The capture copies the present maker before the map's entry is replaced; the wrapper therefore
  // calls the former maker and not itself.
  state.data_form_makers["Misuratori"] = [this, make = state.data_form_makers["Misuratori"]](auto& a, auto& s) {
    EXPECT_EQ(state.MeterFormContext, "Misuratori");  // set before the window exists
    return make(a, s);
  };
  choose({"Archivi", "Misuratori"});
  EXPECT_EQ(app.children().size(), 1u);
}

TEST_F(MainMenuTest, ListsTheWindowsThatNoMakerMakesOnceEach) {
  // With no maker registered yet this is the full list, against which the shorter one below is
  // measured.
  const std::vector<std::string> all = windows_not_available(state);
  EXPECT_EQ(all.front(), "Utenti");
  // Several menu items open the request mask, yet its name may appear just once.
  EXPECT_EQ(std::count(all.begin(), all.end(), std::string(kRequestMask)), 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), std::string(kFileAcquisition)), 1);
  EXPECT_NE(std::find(all.begin(), all.end(), "Strade"), all.end());

  add_window("Strade");
  add_window("MaskSel");
  const std::vector<std::string> rest = windows_not_available(state);
  // Exactly two fewer: both names were in the list, and registering a maker takes out nothing but
  // its own window.
  EXPECT_EQ(rest.size(), all.size() - 2);
  EXPECT_EQ(std::find(rest.begin(), rest.end(), "Strade"), rest.end());
  EXPECT_EQ(std::find(rest.begin(), rest.end(), "MaskSel"), rest.end());
}

TEST_F(MainMenuTest, RequestJobsSetTheirCodeAndModeThenOpenTheMask) {
  struct Case {
    std::vector<std::string> path;
    int code;
    int server_mode;
  };
  // The code alone does not name the job: Tabulato Strade and Incassi both set 1 and differ in the
  // mode, -1 against 0. The list also switches the mode back and forth, so a value left by the
  // case before would be noticed.
  const Case cases[] = {
      {{"Richieste", "Tabulato Strade"}, 1, -1}, {{"Riepiloghi", "Incassi"}, 1, 0},
      {{"Elaborazioni", "Diffide"}, 17, 0},      {{"Elaborazioni", "Genera Mora"}, 14, -1},
      {{"Richieste", "File per Terminalini Lettura"}, 31, -1}, {{"Riepiloghi", "Eventi"}, 30, 0},
  };
  // Without the mask nothing is handed over.
  state.RequestCode = 7;
  // Preset together with the code, so that a job writing its values before it finds the window
  // missing would show up.
  state.ServerMode = -1;
  driver.boxes.expect(box(records::kWindowNotAvailable));
  choose({"Riepiloghi", "Fatturato"});
  EXPECT_EQ(state.RequestCode, 7);
  EXPECT_EQ(state.ServerMode, -1);

  add_window(kRequestMask);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    choose(c.path);
    EXPECT_EQ(state.RequestCode, c.code);
    EXPECT_EQ(state.ServerMode, c.server_mode);
    EXPECT_EQ(last_made().name(), kRequestMask);
    // Each job opens the mask cleared, even though the values it needs were set just before.
    EXPECT_EQ(last_made().record_mode(), records::record_mode::kNew);
  }
}

TEST_F(MainMenuTest, FileAcquisitionSetsItsModeAndKeepsTheServerMode) {
  add_window(kFileAcquisition);
  // Preset to -1, the value to be found unchanged after the click, since this window takes its
  // mode from RequestCode alone.
  state.ServerMode = -1;
  choose({"Utilities", "Acquisizione letture"});
  EXPECT_EQ(state.RequestCode, 1);
  EXPECT_EQ(state.ServerMode, -1);
  EXPECT_EQ(app.active_child(), &last_made());
  // Shown as it is, not cleared by the engine.
  EXPECT_EQ(last_made().record_mode(), records::record_mode::kLoaded);
  // The same window serves a second menu item, told apart by code 2 instead of 1.
  choose({"Utilities", "Prepara file per terminalini"});
  EXPECT_EQ(state.RequestCode, 2);
}

TEST_F(MainMenuTest, BulkJobNeedsTheKeywordExactly) {
  add_window(kRequestMask);
  // 4 and 0 differ from the 11 and -1 that the job sets, so each refusal can be seen to have
  // changed neither.
  state.RequestCode = 4;
  state.ServerMode = 0;
  // Upper case, blanks around it, empty (also Cancel): refused.
  for (const char* typed : {"K3Y7X2M9Q4W1", " k3y7x2m9q4w1", "k3y7x2m9q4w1 ", ""}) {
    SCOPED_TRACE(typed);
    // The answer and the box are queued before the click, because the click returns after both
    // have been shown.
    driver.input.answers.push_back(typed);
    driver.boxes.expect(box(kWrongKeyword, MsgAnswer::ok, brenvox::MsgButtons::ok));
    choose({"Elaborazioni", "Elabora periodo"});
    EXPECT_EQ(state.RequestCode, 4);
    EXPECT_EQ(state.ServerMode, 0);
  }
  // After the four refusals no window was made; the maker was registered, so the keyword alone
  // held it back.
  EXPECT_TRUE(made.empty());

  driver.input.answers.push_back("k3y7x2m9q4w1");
  choose({"Elaborazioni", "Elabora periodo"});
  EXPECT_EQ(state.RequestCode, 11);
  EXPECT_EQ(state.ServerMode, -1);
  // One window in all, from the single accepted attempt.
  EXPECT_EQ(made.size(), 1u);
  ASSERT_FALSE(driver.input.asked.empty());
  EXPECT_EQ(driver.input.asked.back().prompt, kKeywordPrompt);
  // The prompt must hide what is typed.
  EXPECT_TRUE(driver.input.asked.back().hide_typing);

  // A site without a keyword refuses every one.
  context.site.bulk_keyword_hash.clear();
  driver.input.answers.push_back("");
  driver.boxes.expect(box(kWrongKeyword));
  choose({"Elaborazioni", "Elabora periodo"});
}

TEST_F(MainMenuTest, ItemsWithoutCommandDoNothing) {
  choose({"Utilities", "Elaborazione file catastali"});
  // Ctrl+P is the shortcut of mnuFilePrint, which has no command of its own here, so the key does
  // as little as the click before it.
  driver.press('P', kCtrlMask);
  EXPECT_TRUE(app.children().empty());
  EXPECT_TRUE(driver.boxes.shown.empty());
}

}  // namespace
}  // namespace tavrel::shell::testing
