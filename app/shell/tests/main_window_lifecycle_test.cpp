// The main window on the recording double of the client API: its saved
// position, the toolbar at load, the texts an activation sends (the company
// select and the logo statements), activations after the customer form was
// opened, the capacity list, and the end.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/records/module_state.h"
#include "app/shell/company_record_reader.h"
#include "app/shell/main_toolbar.h"
#include "app/shell/main_window.h"
#include "app/shell/tests/shell_test_context.h"
#include "controls/querycontrol/testing/recording_client_api.h"
#include "platform/forms/application.h"
#include "platform/forms/headless/driver.h"

namespace tavrel::shell {
namespace {

namespace forms = brenvox::forms;
using brenvox::corvinde::testing::RecordingClientApi;

// Only the data folder is set. The other settings keep the defaults of ProgramSite.
ProgramSite site_in(std::string folder) {
  ProgramSite site;
  site.data_folder = std::move(folder);
  return site;
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.attach(app);
    // The window is created but not loaded, so a test can set saved positions, the folder or
    // scripted answers before start, or look at the toolbar as construction leaves it.
    window = app.create<MainWindow>(context, api);
  }
  // Loads, logs the query control in and shows the window, as Main does.
  void start() {
    app.load(*window);
    window->Corvinde1.User = "mario";
    window->Corvinde1.Database = "AREA1";
    ASSERT_EQ(window->Corvinde1.Connessione(), 0);
    // The texts of the login are dropped here, so that what remains in sent comes from showing and
    // activating the window.
    api.sent.clear();
    app.show(*window);
    app.run_until_idle();
  }
  // The fallback "(none)" tells a key that was never saved from one saved with an empty value.
  std::string setting(const std::string& key) { return driver.settings.get("Tavrel", "Settings", key, "(none)"); }
  void set_setting(const std::string& key, const std::string& value) {
    driver.settings.save("Tavrel", "Settings", key, value);
  }
  // The texts sent by the window, without the query control's own reads.
  std::vector<std::string> window_texts() const {
    // The order of sending is kept, so comparing the result with a list checks the sequence as
    // well as the texts.
    std::vector<std::string> texts;
    for (const std::string& text : api.sent) {
      if (text != "print $rows();" && text != "print $cols();" && text != "printall;") texts.push_back(text);
    }
    return texts;
  }

  records::ModuleState state;  // outlives the forms that point at it
  forms::HeadlessDriver driver{forms::local_time(2026, 12, 16, 10, 0, 0), "/nonexistent"};
  forms::Application app{driver.services(), "Tavrel"};
  RecordingClientApi api;
  // The context is made from app and state and is handed to the window in SetUp, so it stands
  // after them and before the window.
  ShellContext context = testing::test_context(app, state, site_in("/srv/tavrel"));
  std::shared_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, FirstStartTakesTheDefaultPositionAndDisablesTheRecordCommands) {
  app.load(*window);
  // No position is saved in this test, so these are the built-in values. They are the place the
  // window returns to when it is no longer maximized.
  EXPECT_EQ(window->bounds(), (forms::Rect{1000, 1000, 6500, 6500}));
  EXPECT_EQ(window->window_state(), forms::WindowState::maximized);
  EXPECT_EQ(window->caption(), "Tavrel");
  std::vector<int> enabled;
  // Toolbar items are numbered from 1, so the loop runs up to and including count.
  for (int item = 1; item <= window->tbToolBar.count(); ++item) {
    if (window->tbToolBar.button(item).enabled) enabled.push_back(item);
  }
  EXPECT_EQ(enabled, (std::vector<int>{31, 32, 34, 35})) << "only Scelta and the separators around it stay on";
}

TEST_F(MainWindowTest, ToolbarItemsStandWhereTheFormsAddressThem) {
  // The window is not loaded here, so the items must already stand in place after construction.
  const forms::Toolbar& bar = window->tbToolBar;
  ASSERT_EQ(bar.count(), 36);
  const struct {
    int item;
    const char* key;
    int image;
    const char* tooltip;
  } cases[] = {
      {1, "New", 1, "Svuota tutti i campi della maschera - nuovo record"},
      {5, "Print", 22, "Ulteriori scelte,attivit\xE0,stampe e richieste relative alla finestra attiva"},
      {8, "Cut", 5, "Cancella il record selezionato "},
      {11, "Left", 19, "Mostra / Nascondi Dettagli "},
      {19, "Misuratori", 15, "Mostra / Nascondi Dettagli"},
      {21, "Ricerca", 10, "Avvia la ricerca nel database"},
      {31, "Scelta", 13, "Cambia l'area di lavoro corrente"},
      {33, "Param", 18, "Stampe parametriche"},
      {36, "Duplica", 6, "Duplica il record corrente"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(bar.button(c.item).key, c.key);
    EXPECT_EQ(bar.button(c.item).image, c.image);
    EXPECT_EQ(bar.button(c.item).tooltip, c.tooltip);
    // An image number without a picture in the list would leave the button blank, so the picture
    // is looked up too.
    EXPECT_NE(bar.image_list()->image(c.image), nullptr);
  }
  // Nine separators fill places 22 to 30 and keep Scelta at 31. Forms address items by number, so
  // removing one would shift every later button.
  for (int item = 22; item <= 30; ++item) EXPECT_TRUE(bar.button(item).separator) << item;
  for (int item : {tavrel::master_data::toolbar_item::kNew, tavrel::master_data::toolbar_item::kSalva, tavrel::master_data::toolbar_item::kCut,
                   tavrel::master_data::toolbar_item::kRicerca, tavrel::master_data::toolbar_item::kScelta, tavrel::master_data::toolbar_item::kDuplica}) {
    EXPECT_FALSE(bar.button(item).separator) << item;
  }
}

TEST_F(MainWindowTest, SavedPositionIsAppliedAndTheNewOneSavedAtUnload) {
  set_setting("MainLeft", "1200");
  set_setting("MainTop", "-300");
  // Each key is read for itself: 9000.5 is cut to 9000, while a height that is no number falls
  // back to 6500 without touching the other three.
  set_setting("MainWidth", "9000.5");
  set_setting("MainHeight", "no number");
  start();
  EXPECT_EQ(window->bounds(), (forms::Rect{1200, -300, 9000, 6500}));

  // Four different values are used, so that two keys swapped at saving would show.
  window->move({15, 30, 12345, 8000});
  app.unload(*window);
  EXPECT_EQ(setting("MainLeft"), "15");
  EXPECT_EQ(setting("MainTop"), "30");
  EXPECT_EQ(setting("MainWidth"), "12345");
  EXPECT_EQ(setting("MainHeight"), "8000");
  // The end of the session must be the last call to the client. Anything sent after it would
  // replace CLEnd at the back of the list.
  EXPECT_EQ(api.calls.back(), "CLEnd") << "the session is closed";
  EXPECT_TRUE(app.ended());
}

TEST_F(MainWindowTest, MinimizedWindowLeavesTheSavedPosition) {
  set_setting("MainLeft", "1200");
  start();
  // The window is moved before it is minimized, so a save at unload would write 0 over the 1200.
  window->move({0, 0, 100, 100});
  window->set_window_state(forms::WindowState::minimized);
  app.unload(*window);
  EXPECT_EQ(setting("MainLeft"), "1200");
  // A width that was never saved is still missing, which shows that nothing was written, and not
  // that old values were written back.
  EXPECT_EQ(setting("MainWidth"), "(none)");
  EXPECT_TRUE(app.ended());
}

TEST_F(MainWindowTest, ActivationReadsTheCompanyAndWritesTheLogosWithTheFolderQuoted) {
  // mkdtemp replaces the X characters in place, so the pattern must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/tavrel-shell-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path root = pattern;
  // The folder is set after SetUp has created the window. It reaches the window only as long as
  // the window refers to this context and keeps no copy of the site.
  context.site.data_folder = (root / "Dell'Acqua").string();
  // Old values are put in first, so that the fields found empty below were really overwritten by
  // the empty answer.
  state.CompanyRecord.AziRs = "OLD COMPANY";
  state.CompanyRecord.cod06 = 7;
  // The answer is scripted before start, because the activation inside start already sends the
  // select.
  api.select(kCompanySelect, {}, 50);  // no company row
  start();

  // Inside the quoted $map argument the apostrophe is doubled, giving Dell''Acqua. The directory
  // on disk keeps a single one, as checked further down.
  const std::string folder = root.string() + "/Dell''Acqua/Report/";
  // One company select is followed by six statements for each of the two logos, thirteen in all.
  // The undeclare at the end of the first group frees the name immagine for the second declare.
  const std::vector<std::string> expected = {
      kCompanySelect,
      "declare longbin immagine;",
      "Select logo from ana__azi for extract;",
      "fetch of $cursor;",
      "immagine=$cursor->logo;",
      "$map('" + folder + "logo.jpg',immagine);",
      "undeclare immagine;",
      "declare longbin immagine;",
      "Select logofa from ana__azi for extract;",
      "fetch of $cursor;",
      "immagine=$cursor->logofa;",
      "$map('" + folder + "logofa.jpg',immagine);",
      "undeclare immagine;",
  };
  EXPECT_EQ(window_texts(), expected);
  EXPECT_TRUE(std::filesystem::is_directory(root / "Dell'Acqua" / "Report"));
  EXPECT_EQ(state.CompanyRecord.AziRs, "") << "no row reads as empty fields";
  EXPECT_EQ(state.CompanyRecord.cod06, 0);
  EXPECT_EQ(window->sbStatusBar.panel(1), "mario  AREA1");
  EXPECT_EQ(state.RecordMode, records::record_mode::kLoaded);
  // The list counts from 0, so index 1 is its second entry, the one that goes with the capacity of
  // 50 below.
  EXPECT_EQ(window->List1.list_index(), 1);
  EXPECT_EQ(state.ResultRows.capacity(), 50);
  std::filesystem::remove_all(root);
}

TEST_F(MainWindowTest, ActivationsAfterTheCustomerFormOpenedDoNothing) {
  state.CustomerSortString = "ana__ute.utragso";
  // An activation that does its work leaves the mode at kLoaded, so kNew serves as a mark that
  // would be lost.
  state.RecordMode = records::record_mode::kNew;
  start();
  EXPECT_TRUE(window_texts().empty());
  EXPECT_EQ(window->sbStatusBar.panel(1), "");
  EXPECT_EQ(state.RecordMode, records::record_mode::kNew);
  // An index of -1 means that no capacity was picked.
  EXPECT_EQ(window->List1.list_index(), -1);
}

// The help panel shows the line of the window that had the keyboard; it
// goes with that window, not with another one.
TEST_F(MainWindowTest, TheHelpLineGoesWithItsWindow) {
  start();
  auto streets = app.create<forms::Form>("Strade", forms::FormKind::mdi_child);
  auto towns = app.create<forms::Form>("Comuni", forms::FormKind::mdi_child);
  app.show(*streets);
  // The line is tied to the window active at this moment, Strade. The next call ties a new line to
  // Comuni.
  window->set_help_line("Codice della strada");
  app.show(*towns);
  window->set_help_line("Sigla Provincia");
  // The line now shown belongs to Comuni, so closing Strade must leave it alone. Closing Comuni
  // afterwards clears panel 2, while panel 1 keeps the user and area.
  app.unload(*streets);
  EXPECT_EQ(window->sbStatusBar.panel(2), "Sigla Provincia");
  app.unload(*towns);
  EXPECT_EQ(window->sbStatusBar.panel(2), "");
  EXPECT_EQ(window->sbStatusBar.panel(1), "mario  AREA1");
}

TEST_F(MainWindowTest, PickingACapacityRedimensionsTheRowsAndDropsThem) {
  start();
  // A value is stored first, because a change of capacity drops the stored rows and does not carry
  // them over.
  state.ResultRows.at(1, 1) = brenvox::controls::FormValue::text("VIA ROMA");
  window->List1.set_list_index(6);  // "1000"
  EXPECT_EQ(state.ResultRows.capacity(), 1000);
  EXPECT_TRUE(state.ResultRows.at(1, 1).is_empty());
  // The highest row and column are read to show that the new size is really there: row 1000 is
  // valid and comes back empty.
  EXPECT_EQ(state.ResultRows.at(1000, records::ResultRows::kLastColumn), brenvox::controls::FormValue{});
}

}  // namespace
}  // namespace tavrel::shell
