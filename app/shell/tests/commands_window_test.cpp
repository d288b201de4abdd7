// Help, window and exit commands and the about box: the pages the desktop
// is asked to open, the message without a help setting, the arrangements,
// the printer dialog, exit with windows open, and the about box's version
// and buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/shell/about_box.h"
#include "app/shell/help_commands.h"
#include "app/shell/tests/commands_fixture.h"

namespace tavrel::shell::testing {
namespace {

using brenvox::MsgAnswer;
using brenvox::MsgIcon;

class WindowCommandsTest : public CommandsTest {
 protected:
  const std::vector<std::string>& opened() const { return driver.opener.requests(); }
};

TEST_F(WindowCommandsTest, WithoutAHelpSettingBothHelpItemsSaySo) {
  for (const char* item : {"Sommario", "Cerca argomento..."}) {
    SCOPED_TRACE(item);
    brenvox::forms::ExpectedBox expected = box(kNoHelpFile);
    // The title is replaced because this box carries the main window's current caption, not the
    // one box() fills in.
    expected.title = main_window->caption();
    expected.icon = MsgIcon::information;
    driver.boxes.expect(expected);
    choose({"?", item});
  }
  EXPECT_TRUE(opened().empty());
}

TEST_F(WindowCommandsTest, HelpOpensTheIndexOrTheActiveWindowsTopic) {
  context.help_file = program_path(context.site, kHelpIndex);
  const std::string help_folder = program_path(context.site, kHelpFolder);

  choose({"?", "Sommario"});
  choose({"?", "Cerca argomento..."});  // no window open: the index
  add_window("Strade");
  choose({"Archivi", "Strade"});
  choose({"?", "Cerca argomento..."});
  add_window("Elabora");  // a window without a topic of its own
  choose({"Elaborazioni", "Situazioni Richieste"});
  choose({"?", "Cerca argomento..."});
  // One entry per choice, in order: the contents item, search with no window, search over Strade
  // (topic 80), and search over Elabora, which falls back to the index.
  EXPECT_EQ(opened(), (std::vector<std::string>{help_folder + "/index.html", help_folder + "/index.html",
                                                help_folder + "/argomento_80.html", help_folder + "/index.html"}));
  // The pages are in place for the desktop to show.
  EXPECT_TRUE(std::filesystem::is_regular_file(help_folder + "/argomento_80.html"));
}

TEST_F(WindowCommandsTest, EveryTopicTheWindowsNameHasItsPageAndThePagesAreNotOverwritten) {
  const std::string help_folder = program_path(context.site, kHelpFolder);
  std::filesystem::create_directories(help_folder);
  { std::ofstream(help_folder + "/index.html") << "the site's own"; }
  std::string error;
  ASSERT_TRUE(install_help_pages(help_folder, &error)) << error;
  for (const char* window : {"Strade", "Iva", "Comuni", "Voci", "Periodi", "Giri", "Banche", "Misuratori"}) {
    SCOPED_TRACE(window);
    // Zero stands for no topic, so the test stops here before building a page name from it.
    ASSERT_NE(help_topic(window), 0);
    EXPECT_TRUE(std::filesystem::file_size(help_folder + "/" + help_topic_page(help_topic(window))) > 100);
  }
  // The 14 bytes are the text written above; an installed index of another length would show that
  // the site's page had been replaced.
  EXPECT_EQ(std::filesystem::file_size(help_folder + "/index.html"), 14u);
}

TEST_F(WindowCommandsTest, ArrangementsLayTheChildrenOut) {
  add_window("Strade");
  main_window->move({0, 0, 12000, 9000});
  choose({"Archivi", "Strade"});
  // Taken before the second window opens, since last_made() then gives the newer form.
  CountingForm& first = last_made();
  choose({"Archivi", "Strade"});
  CountingForm& second = last_made();

  choose({"Finestra", "Affianca verticalmente"});
  // Equality means the tiles touch: no gap and no overlap, with the window opened first on the
  // left.
  EXPECT_EQ(second.bounds().left, first.bounds().left + first.bounds().width);
  EXPECT_EQ(second.bounds().top, first.bounds().top);
  choose({"Finestra", "Affianca orizzontalmente"});
  EXPECT_EQ(second.bounds().top, first.bounds().top + first.bounds().height);
  EXPECT_EQ(second.bounds().left, first.bounds().left);
  choose({"Finestra", "Sovrapponi"});
  // Only the direction of the cascade's offset is checked, so its step can change freely.
  EXPECT_GT(second.bounds().left, first.bounds().left);
  EXPECT_GT(second.bounds().top, first.bounds().top);
  // The window list names both.
  EXPECT_TRUE(main_window->menu().find("mnuWindow")->window_list());
}

TEST_F(WindowCommandsTest, PrinterSetupShowsTheDialog) {
  choose({"Archivi", "Imposta pagina..."});
  EXPECT_EQ(driver.dialogs.printer_setups, 1);
}

TEST_F(WindowCommandsTest, ExitClosesTheChildrenWithTheMainWindow) {
  add_window("Strade");
  choose({"Archivi", "Strade"});
  // A second child makes sure exit closes more than just one window.
  choose({"Archivi", "Strade"});
  choose({"Archivi", "Esci"});
  EXPECT_FALSE(main_window->loaded());
  EXPECT_TRUE(app.children().empty());
}

TEST_F(WindowCommandsTest, AboutBoxShowsTheVersionAndOpensTheReleaseNotes) {
  bool shown = false;
  // The handler runs while the box is modal, inside the choose() below; `shown` proves that it
  // ran, since otherwise its checks would be skipped silently.
  driver.on_modal("frmAbout", [&](brenvox::forms::Form& window) {
    shown = true;
    auto& about = dynamic_cast<AboutBox&>(window);
    EXPECT_EQ(about.caption(), "Informazioni su Tavrel");
    EXPECT_EQ(about.lblVersion.caption(), "Versione 3.6.12");
    EXPECT_EQ(about.cmdSysInfo.caption(), "&System Info...");
    // One button answers both Enter and Escape.
    EXPECT_TRUE(about.cmdOK.is_default());
    EXPECT_TRUE(about.cmdOK.is_cancel());
    driver.click(about.Command1);
    driver.click(about.Command2);
    driver.boxes.expect(box(kNoSystemInfo, MsgAnswer::ok, brenvox::MsgButtons::ok));
    driver.click(about.cmdSysInfo);
    // Clicked last because it unloads the form that the earlier clicks need.
    driver.click(about.cmdOK);
    EXPECT_FALSE(about.loaded());
  });
  choose({"?", "Informazioni su Tavrel..."});
  EXPECT_TRUE(shown);
  const std::string notes = "https://note.example/NoteDiVersione/Tavrel";
  // Follows the click order: Command1 asks for the document, Command2 for the folder that holds
  // it.
  EXPECT_EQ(opened(), (std::vector<std::string>{notes + "/Tavrel_NoteAllaVersione360.pdf", notes}));
}

}  // namespace
}  // namespace tavrel::shell::testing
