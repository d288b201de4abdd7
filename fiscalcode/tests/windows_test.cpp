// The windowed program driven as a person drives it: typing into the fields
// key by key, clicking buttons and the coolbar, answering message boxes from
// a script (an unexpected box fails the test), letting time pass, and
// reading back the archive file and the printed PDFs.
#include <gtest/gtest.h>

#include <filesystem>

#include "fiscalcode/archive.h"
#include "fiscalcode/date_mask.h"
#include "fiscalcode/resources.h"
#include "fiscalcode/rules.h"
#include "fiscalcode/tests/pdf_text.h"
#include "fiscalcode/tests/test_folder.h"
#include "fiscalcode/windows/about_form.h"
#include "fiscalcode/windows/archive_form.h"
#include "fiscalcode/windows/card_form.h"
#include "fiscalcode/windows/generation_form.h"
#include "fiscalcode/windows/main_window.h"
#include "fiscalcode/windows/splash_form.h"
#include "fiscalcode/windows/verification_form.h"
#include "platform/forms/headless/driver.h"
#include "platform/forms/text_box.h"

namespace brenvox::nerbal::windows_test {
namespace {

using namespace brenvox::forms;
using testing::pdf_text;
using testing::read_file;
using testing::TestFolder;

constexpr const char* kTitleLower = "Codice fiscale";
// The code of Anna Verdi, born 5 March 1960 in Sanremo: VRD and NNA from the names, 60 for the
// year, C for March, 45 for day 5 plus 40 for a woman, I138 for the place, and E as the check
// letter.
constexpr const char* kVerdiCode = "VRDNNA60C45I138E";

// Runs the whole program against a headless driver with a fixed clock and a temporary folder. A
// test queues the message boxes it expects, then acts through the driver, then reads controls,
// files or recorded requests.
class NerbalWindowsTest : public ::testing::Test {
 protected:
  // The table must be on disk before start(), which fills the list of municipalities, and the
  // driver must be attached before the windows begin to open.
  void SetUp() override {
    std::filesystem::create_directory(prints);
    files.ExtractResource(kTableFileName, kMunicipalityTableResource);
    program = std::make_unique<NerbalWindows>(driver.services(), files, tmp.path());
    driver.attach(program->app());
    program->start();
  }
  void TearDown() override {
    // Catches the opposite of an unexpected box: one that a test queued but the program did not
    // show.
    EXPECT_EQ(driver.boxes.pending(), 0u) << "a scripted message box was never shown";
  }

  // Has to be called before the action that raises the box, because the answer is needed while
  // that action is still running. Several boxes from one action are queued in the order they
  // appear.
  void expect_box(const std::string& text, MsgIcon icon, MsgAnswer answer = MsgAnswer::ok,
                  const std::string& title = kTitleLower,
                  std::optional<MsgButtons> buttons = std::nullopt) {
    driver.boxes.expect({text, answer, title, icon, buttons});
  }
  // The note that tells where the n-th print of the run went.
  void expect_printed(const std::string& title, int n) {
    // The number runs through all the prints of a test, not per title: a data sheet followed by a
    // card gives "Dati codice fiscale-1.pdf" and then "Tesserino-2.pdf".
    expect_box(std::string("Stampa salvata nel file:") + kLineBreak + prints + "/" + title + "-" +
                   std::to_string(n) + ".pdf",
               MsgIcon::information);
  }
  GenerationForm& generation() { return program->generation(); }
  MainWindow& main_window() { return program->main_window(); }
  // Needs a form that holds the keyboard; the result is dereferenced without a check.
  Control* focused() { return driver.app().keyboard_form()->focused(); }

  // Clicks a coolbar button in its middle.
  void click_coolbar(int button) {
    Coolbar& bar = main_window().cool_bar();
    // Taken from the button's present position and size, so the click still lands if the layout of
    // the bar changes.
    const int x = bar.button(button).x + bar.button_width() / 2;
    const int y = 4 + bar.button_height() / 2;
    driver.click(main_window().cool_bar_box, x, y);
  }

  // Types a whole person into the generation form, field by field.
  void type_person(std::string_view surname, std::string_view name, std::string_view sex,
                   std::string_view date_digits, std::string_view place) {
    // Only the first field is clicked; the others are reached by the keyboard, so the tab order is
    // tested too. An empty argument types nothing and leaves the field as it was. Old text is not
    // cleared, so a second person needs New code first.
    driver.click(generation().surname);
    driver.type(surname);
    driver.press(vk::kTab);
    driver.type(name);
    driver.press(vk::kReturn);  // Enter moves on as Tab does
    driver.type(sex);
    driver.press(vk::kTab);
    driver.type(date_digits);
    driver.press(vk::kTab);
    driver.type(place);
    // Leaving the place is what looks it up and sets its table spelling and province, so this last
    // Tab is needed even though no field follows.
    driver.press(vk::kTab);
  }

  // The members below depend on this order: the paths and the table files need the folder, and the
  // program uses both the driver and the table files. Destruction runs backwards, so the program
  // goes first and the folder last.
  TestFolder tmp;
  // Only a path at this point; SetUp creates the folder before anything is printed.
  std::string prints = tmp / "prints";
  TableFiles files{tmp.path()};
  // A Monday at 10:00. The status bar, the midnight test and the year on the card all rest on this
  // moment.
  HeadlessDriver driver{local_time(2026, 12, 14, 10, 0, 0), prints};
  std::unique_ptr<NerbalWindows> program;
};

TEST_F(NerbalWindowsTest, StartsWithTheMainWindowAndTheGenerationForm) {
  EXPECT_EQ(main_window().caption(), "Codice fiscale - Versione 1.0");
  EXPECT_FALSE(main_window().max_button());
  EXPECT_FALSE(main_window().sizable());
  EXPECT_EQ(driver.app().active_child(), &generation());
  EXPECT_EQ(generation().municipalities().list_count(), 8187);  // the rows the shipped table has
  // A row holds the name, the cadastral code and the province, parted by tabs.
  EXPECT_EQ(generation().municipalities().list(0), "ABANO TERME\tA001\tPD");
  EXPECT_EQ(generation().birth_date.text(), kBlankDateMask);
  EXPECT_FALSE(driver.app().wait_cursor());
  // Nothing has been generated yet, so there is nothing to print.
  EXPECT_FALSE(main_window().cool_bar().button(kPrint).enabled);
  EXPECT_EQ(main_window().status_bar().shown_text(0), "          Codice fiscale");
  // \xEC is the accented i in Windows-1252, the encoding of the window texts; the space after it
  // ends the hex escape.
  EXPECT_EQ(main_window().status_bar().shown_text(1), "          Luned\xEC 14 Dicembre 2026");
}

TEST_F(NerbalWindowsTest, TheStatusDateChangesAtMidnightWithinASecond) {
  // 14 hours, or 50,400,000 ms. The first step stops at 23:59:59 and must still show the old date;
  // the next second reaches 00:00:00.
  constexpr std::int64_t kToMidnight = 14LL * 3600 * 1000;  // the clock starts at 10:00
  driver.advance(kToMidnight - 1000);
  EXPECT_EQ(main_window().status_bar().shown_text(1), "          Luned\xEC 14 Dicembre 2026");
  driver.advance(1000);
  EXPECT_EQ(main_window().status_bar().shown_text(1), "          Marted\xEC 15 Dicembre 2026");
}

TEST_F(NerbalWindowsTest, TheSplashBarShowsItsShareAndIgnoresValuesPastTheMaximum) {
  // A splash form of the test's own, so that its progress can be set by hand.
  SplashForm splash(driver.app(), 2026);
  splash.draw_progress(100, 50, "Caricamento in corso...");
  EXPECT_EQ(splash.progress_value(), 50);
  const auto& ops = splash.progress_bar.canvas().ops();
  // The filled share is shown by inverting part of the bar after the text is drawn, so the
  // inversion must be the last operation. With 50 of 100 it covers half the width.
  ASSERT_EQ(ops.back().kind, DrawOp::Kind::invert_rect);
  EXPECT_EQ(ops.back().rect.width, splash.progress_bar.pixel_width() / 2);
  EXPECT_EQ(splash.progress_bar.canvas().texts(), (std::vector<std::string>{"Caricamento in corso..."}));
  // 101 is past the maximum of 100, so the call leaves the value at 50.
  splash.draw_progress(100, 101, "Caricamento in corso...");
  EXPECT_EQ(splash.progress_value(), 50);
}

TEST_F(NerbalWindowsTest, TheDateMaskTakesDigitsAndBackspacesWithZeros) {
  driver.click(generation().birth_date);
  // The typed digits skip the slashes, and the caret ends behind the eighth character.
  driver.type("120560");
  EXPECT_EQ(generation().birth_date.text(), "12/05/60");
  EXPECT_EQ(generation().birth_date.sel_start(), 8);
  // Each press turns one digit into 0 and steps over a slash: from caret 8 the 0 and the 6 of the
  // year go, then the 5 of the month, which leaves the caret at 4.
  for (int i = 0; i < 3; ++i) driver.press(vk::kBack);
  EXPECT_EQ(generation().birth_date.text(), "12/00/00");
  EXPECT_EQ(generation().birth_date.sel_start(), 4);
  // A letter is refused with a beep.
  driver.type("x");
  EXPECT_EQ(generation().birth_date.text(), "12/00/00");
  EXPECT_EQ(driver.app().beeps(), 1);
}

TEST_F(NerbalWindowsTest, AFullyErasedDateBecomesTheBlankMaskOnLeaving) {
  driver.click(generation().birth_date);
  driver.type("120560");
  // Six digits were typed, so six presses reach the start and leave zeros in every place.
  for (int i = 0; i < 6; ++i) driver.press(vk::kBack);
  EXPECT_EQ(generation().birth_date.text(), kErasedDate);
  // The erased date counts as no date rather than an invalid one: no box appears and the focus
  // moves on.
  driver.press(vk::kTab);
  EXPECT_EQ(generation().birth_date.text(), kBlankDateMask);
  EXPECT_EQ(focused(), &generation().place);
}

TEST_F(NerbalWindowsTest, AnImpossibleDateIsRefusedAndKeepsTheFocus) {
  driver.click(generation().birth_date);
  // 31 February: a full mask, but not a day of the calendar.
  driver.type("310260");
  expect_box("Data inserita non valida!", MsgIcon::error, MsgAnswer::ok, "Errore");
  driver.press(vk::kTab);
  EXPECT_EQ(focused(), &generation().birth_date);
}

TEST_F(NerbalWindowsTest, AClickThatLeavesARefusedDateDoesNotGenerate) {
  // The date stays blank here, which is allowed when tabbing through; every other field is filled.
  type_person("VERDI", "ANNA", "F", "", "ROMA");
  driver.click(generation().birth_date);
  driver.type("310260");
  expect_box("Data inserita non valida!", MsgIcon::error, MsgAnswer::ok, "Errore");
  // The click first takes the focus from the date, whose check refuses to let it go, so the
  // button's own action must not run. The empty code and the absent card prove that.
  driver.click(generation().generate);
  EXPECT_EQ(focused(), &generation().birth_date);
  EXPECT_EQ(generation().code.caption(), "");
  EXPECT_EQ(program->loaded_card(), nullptr);
}

TEST_F(NerbalWindowsTest, GeneratingWithMissingDataComplains) {
  driver.click(generation().surname);
  driver.type("VERDI");
  expect_box("Manca almeno un dato fondamentale", MsgIcon::error);
  driver.click(generation().generate);
  // The focus goes back to the surname, although that is the one field filled in.
  EXPECT_EQ(focused(), &generation().surname);
  EXPECT_EQ(generation().code.caption(), "");
}

TEST_F(NerbalWindowsTest, GeneratingWithAnUnknownPlaceComplains) {
  // An empty place may be left without a message. It is not counted among the missing data either:
  // generating reports it as an unknown place.
  type_person("VERDI", "ANNA", "F", "050360", "");
  expect_box("Comune non censito o inesistente", MsgIcon::warning);
  driver.click(generation().generate);
  EXPECT_EQ(focused(), &generation().place);
  EXPECT_EQ(generation().code.caption(), "");
}

TEST_F(NerbalWindowsTest, AfterNewCodeTabbingThroughThePlaceComplains) {
  driver.click(generation().new_code);
  EXPECT_EQ(focused(), &generation().surname);
  // New code leaves a single space here, not an empty text. That is why leaving the place now
  // starts a lookup and complains, while a really empty place is passed over.
  EXPECT_EQ(generation().place.text(), " ");
  driver.click(generation().place);
  expect_box("Comune non censito o inesistente", MsgIcon::warning);
  driver.press(vk::kTab);
  EXPECT_EQ(focused(), &generation().place);
}

TEST_F(NerbalWindowsTest, TypingAPersonGeneratesTheCodeAndShowsTheCard) {
  // Small letters and a spaced place name, to show that the form raises the case and finds SANREMO
  // from "san remo".
  type_person("verdi", "anna", "f", "050360", "san remo");
  EXPECT_EQ(generation().surname.text(), "VERDI");
  EXPECT_EQ(generation().place.text(), "SANREMO");
  EXPECT_EQ(generation().province.caption(), "IM");
  driver.click(generation().generate);
  EXPECT_EQ(generation().code.caption(), kVerdiCode);
  EXPECT_TRUE(generation().archive_it.enabled());
  // The card takes the place of the generation form, which is hidden but keeps its data.
  EXPECT_FALSE(generation().visible());
  CardForm* card = program->loaded_card();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(driver.app().active_child(), card);
  // These labels have no member of their own in the form, so they are fetched by the name in its
  // definition. The year comes from the driver's clock.
  EXPECT_EQ(card->get<Label>("Label1").caption(), kVerdiCode);
  EXPECT_EQ(card->get<Label>("lblAnno").caption(), "2026");

  // The main window's timer follows the province within a second.
  driver.advance(1000);
  EXPECT_TRUE(main_window().cool_bar().button(kPrint).enabled);
  // The button's caption changes together with the print command, since a code can now be shown
  // again.
  EXPECT_EQ(generation().generate.caption(), "&Visualizza Codice Fiscale");

  // The back link brings the generation form back.
  driver.click(card->back_link);
  // The card is unloaded by its back link, so the pointer taken above is not used after this.
  EXPECT_EQ(program->loaded_card(), nullptr);
  EXPECT_TRUE(generation().visible());

  // The code label copies the code.
  expect_box("Codice fiscale copiato negli appunti!", MsgIcon::information);
  driver.click(generation().code);
  EXPECT_EQ(driver.clipboard.text, kVerdiCode);

  // Clearing the form turns the print command off again.
  driver.click(generation().new_code);
  // The print button is switched by the timer, not by New code itself, so a second must pass
  // before it is checked.
  driver.advance(1000);
  EXPECT_FALSE(main_window().cool_bar().button(kPrint).enabled);
  EXPECT_EQ(generation().generate.caption(), "&Genera Codice Fiscale");
}

TEST_F(NerbalWindowsTest, PrintsTheDataSheetAndTheCard) {
  type_person("VERDI", "ANNA", "F", "050360", "SAN REMO");
  driver.click(generation().generate);
  // Lets the timer enable the print button; the clicks below depend on it.
  driver.advance(1000);
  const std::string question =
      std::string("Stampo il fac-simile del tesserino a colori?") + kLineBreak + "(se No stampo solo i dati)";

  // Cancel prints nothing and uses up no number, so the next print is still number 1.
  expect_box(question, MsgIcon::question, MsgAnswer::cancel, kTitleLower, MsgButtons::yes_no_cancel);
  click_coolbar(kPrint);
  EXPECT_TRUE(driver.printers.printed().empty());

  expect_box(question, MsgIcon::question, MsgAnswer::no, kTitleLower, MsgButtons::yes_no_cancel);
  expect_printed("Dati codice fiscale", 1);
  click_coolbar(kPrint);
  // Stops the test here if nothing was printed, because the next line reads the first element.
  ASSERT_EQ(driver.printers.printed().size(), 1u);
  const std::string sheet = pdf_text(driver.printers.printed()[0]);
  EXPECT_NE(sheet.find("Codice fiscale di: ANNA VERDI"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("Data di nascita:"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find(kVerdiCode), std::string::npos) << sheet;
  // Each finished print is also handed to the opener, so both lists hold the same paths.
  EXPECT_EQ(driver.opener.requests(), driver.printers.printed());

  expect_box(question, MsgIcon::question, MsgAnswer::yes, kTitleLower, MsgButtons::yes_no_cancel);
  expect_printed("Tesserino", 2);
  click_coolbar(kPrint);
  ASSERT_EQ(driver.printers.printed().size(), 2u);
  const std::string card = pdf_text(driver.printers.printed()[1]);
  EXPECT_NE(card.find(kVerdiCode), std::string::npos) << card;
  EXPECT_NE(card.find("SANREMO"), std::string::npos) << card;
  EXPECT_NE(card.find("2026"), std::string::npos) << card;
  // Printing the card leaves it on screen, with the generation form still hidden behind it.
  EXPECT_NE(program->loaded_card(), nullptr);
  EXPECT_FALSE(generation().visible());
  EXPECT_FALSE(driver.app().wait_cursor());
}

TEST_F(NerbalWindowsTest, VerifiesCodesAndNumbers) {
  click_coolbar(kVerify);
  VerificationForm* verify = program->loaded_verification();
  ASSERT_NE(verify, nullptr);
  EXPECT_FALSE(generation().visible());

  // The filter: letters where a fiscal code has letters, digits elsewhere.
  driver.click(verify->code);
  // The x falls where the second digit of the year belongs and is dropped; the other letters are
  // raised. What remains is the full 16-character code.
  driver.type("vrdnna6x0c45i138e");
  EXPECT_EQ(verify->code.text(), kVerdiCode);
  expect_box("Codice Fiscale formalmente corretto", MsgIcon::information);
  driver.click(verify->verify);
  EXPECT_EQ(verify->surname.text(), "VRD");
  // The names cannot be recovered from a code, so the form shows just the three letters that stand
  // for each.
  EXPECT_EQ(verify->given_name.text(), "NNA");
  EXPECT_EQ(verify->sex.text(), "F");
  // Day 45 is above 40, which gives a woman born on the 5th. Here the year is written in full,
  // unlike on the generation form.
  EXPECT_EQ(verify->birth_date.text(), "05/03/1960");
  EXPECT_EQ(verify->place.text(), "SANREMO");
  EXPECT_EQ(verify->province.caption(), "IM");

  // A wrong check letter: the decoded fields stay.
  driver.click(verify->code);
  // Removes the final E, so that only the check letter differs from the valid code.
  driver.press(vk::kBack);
  driver.type("A");
  expect_box("Codice Fiscale formalmente errato", MsgIcon::warning);
  driver.click(verify->verify);
  EXPECT_EQ(verify->surname.text(), "VRD");

  // A text starting with a digit is a VAT number: digits only, 11 at most.
  verify->code.set_text("");
  driver.click(verify->code);
  // Ten digits pass, A and B are dropped, the next 0 is the eleventh digit, and 123 finds no room.
  driver.type("0123456789AB0123");
  EXPECT_EQ(verify->code.text(), "01234567890");
  // The expected answer comes from the same rule the program has, so this checks that the window
  // reports the rule's result, not the rule itself.
  expect_box(IsValidVatNumber("01234567890") ? "Partita IVA formalmente corretta"
                                             : "Partita IVA formalmente errata",
             IsValidVatNumber("01234567890") ? MsgIcon::information : MsgIcon::warning);
  driver.click(verify->verify);

  driver.click(verify->code);
  // Ten digits are left, which fits neither the 11 of a VAT number nor the 16 of a fiscal code.
  driver.press(vk::kBack);
  expect_box(std::string("Il codice inserito non \xE8") + kLineBreak +
                 "n\xE9 un Codice Fiscale n\xE9 una Partita IVA",
             MsgIcon::error);
  driver.click(verify->verify);
}

TEST_F(NerbalWindowsTest, ADecodedPlaceNotInTheTableIsReported) {
  click_coolbar(kVerify);
  VerificationForm* verify = program->loaded_verification();
  std::string body = "VRDNNA60C45Z999";
  // The check character is computed, so the code is correct in form and only its place, Z999, is
  // unknown. That is why two boxes follow: first the verdict, then the missing place.
  std::string code = body + CheckCharacter(body);
  driver.click(verify->code);
  driver.type(code);
  expect_box("Codice Fiscale formalmente corretto", MsgIcon::information);
  expect_box("Codice Catastale non censito", MsgIcon::error);
  driver.click(verify->verify);
  EXPECT_EQ(verify->place.text(), "");
  EXPECT_EQ(verify->province.caption(), "");
}

TEST_F(NerbalWindowsTest, ArchivesDeletesAndPrintsRecords) {
  struct Person {
    const char* surname;
    const char* name;
    const char* sex;
    const char* digits;
    const char* place;
  };
  const Person people[] = {{"VERDI", "ANNA", "F", "050360", "SAN REMO"},
                           {"ROSSI", "MARIO", "M", "010170", "ROMA"},
                           {"BIANCHI", "LUCA", "M", "311299", "MILANO"}};
  for (const Person& p : people) {
    // From the second person on, the card of the previous one is in front; this brings the
    // generation form back before it is cleared and filled.
    click_coolbar(kCreate);
    driver.click(generation().new_code);
    type_person(p.surname, p.name, p.sex, p.digits, p.place);
    driver.click(generation().generate);
    // Generating has hidden the form behind the card, and the archive button can be clicked only
    // once the form is back.
    click_coolbar(kCreate);
    expect_box("Vuoi archiviare questi dati?", MsgIcon::question, MsgAnswer::yes, kTitleLower,
               MsgButtons::yes_no);
    expect_box("Dati archiviati!", MsgIcon::information);
    driver.click(generation().archive_it);
  }
  const std::string path = tmp / "codarc.dat";
  // Built from the cadastral code of Rome, H501, so the row in the file is checked against a code
  // made without the window.
  const std::string rossi = BuildFiscalCode("ROSSI", "MARIO", "01/01/70", "M", "H501");
  // Records are appended in the order they are archived, so Verdi stays first in the file. A row
  // is seven quoted fields ended by CR LF, with the place in its table spelling.
  EXPECT_TRUE(read_file(path).starts_with(std::string("\"VERDI\",\"ANNA\",\"") + kVerdiCode +
                                          "\",\"F\",\"05/03/60\",\"SANREMO\",\"IM\"\r\n"));
  EXPECT_NE(read_file(path).find("\"ROSSI\",\"MARIO\",\"" + rossi + "\",\"M\",\"01/01/70\",\"ROMA\",\"RM\"\r\n"),
            std::string::npos);

  // A No keeps the file as it is.
  const std::string before = read_file(path);
  expect_box("Vuoi archiviare questi dati?", MsgIcon::question, MsgAnswer::no, kTitleLower,
             MsgButtons::yes_no);
  driver.click(generation().archive_it);
  EXPECT_EQ(read_file(path), before);

  click_coolbar(kArchive);
  ArchiveForm* archive = program->loaded_archive();
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(archive->records().list_count(), 3);
  // The window sorts what the file holds in archiving order: Bianchi was added last but is shown
  // first.
  EXPECT_EQ(archive->records().list(0, 0), "BIANCHI");  // alphabetical order
  EXPECT_EQ(archive->records().list(2, 0), "VERDI");
  // Loading and deleting need a selected row; printing takes the whole archive and does not.
  EXPECT_FALSE(archive->load_button.enabled());
  EXPECT_FALSE(archive->delete_button.enabled());
  EXPECT_TRUE(archive->print_button.enabled());

  // Right click with a row selected opens the pop-up menu that copies its code.
  driver.right_click(archive->column(0), 0, 0);
  EXPECT_EQ(driver.open_popup(), nullptr);
  // Rows count from 0, so one item height down lies the second row, Rossi.
  driver.click(archive->column(1), 0, kListItemHeight + 10);  // ROSSI, clicked in its name column
  // The columns are separate lists that must select together: a click in column 1 has to show in
  // columns 0 and 2 as well.
  EXPECT_EQ(archive->column(0).list_index(), 1);
  EXPECT_EQ(archive->column(2).list_index(), 1);
  EXPECT_TRUE(archive->delete_button.enabled());
  driver.right_click(archive->column(0), 0, kListItemHeight + 10);
  ASSERT_NE(driver.open_popup(), nullptr);
  expect_box("Codice fiscale copiato negli appunti!", MsgIcon::information);
  driver.choose_popup("Copia CF negli appunti");
  EXPECT_EQ(driver.clipboard.text, rossi);

  driver.click(archive->delete_button);
  EXPECT_EQ(archive->records().list_count(), 2);
  // Deleting clears the selection, so a repeated click cannot take the next record.
  EXPECT_EQ(archive->records().list_index(), -1);
  const std::string after_delete = read_file(path);
  EXPECT_EQ(after_delete.find("ROSSI"), std::string::npos);
  // One line break ends each record, so two are left of three.
  EXPECT_EQ(std::count(after_delete.begin(), after_delete.end(), '\n'), 2);
  // A second press with no row selected changes nothing.
  driver.click(archive->delete_button);
  EXPECT_EQ(read_file(path), after_delete);

  // This box has its title with a capital F, unlike the default title of expect_box.
  expect_box("Vuoi stampare l'intero archivio?", MsgIcon::question, MsgAnswer::yes, "Codice Fiscale",
             MsgButtons::yes_no);
  expect_printed("Archivio codici", 1);
  driver.click(archive->print_button);
  ASSERT_EQ(driver.printers.printed().size(), 1u);
  const std::string list = pdf_text(driver.printers.printed()[0]);
  // The text read from the PDF is UTF-8, so the degree sign is two bytes here, not the single byte
  // of the window texts.
  EXPECT_NE(list.find("Codice fiscale - Pagina n\xC2\xB0 1"), std::string::npos) << list;
  EXPECT_NE(list.find("Archivio codici"), std::string::npos) << list;
  EXPECT_NE(list.find("CODICE FISCALE"), std::string::npos) << list;
  EXPECT_NE(list.find("BIANCHI LUCA"), std::string::npos) << list;
  EXPECT_NE(list.find("Totale record: 2"), std::string::npos) << list;

  // Loading a record closes the window and fills the generation form.
  driver.double_click(archive->column(0), 0, kListItemHeight + 10);
  EXPECT_EQ(program->loaded_archive(), nullptr);
  EXPECT_TRUE(generation().visible());
  EXPECT_EQ(generation().surname.text(), "VERDI");
  EXPECT_EQ(generation().code.caption(), kVerdiCode);
  EXPECT_TRUE(generation().archive_it.enabled());
}

TEST_F(NerbalWindowsTest, ALongArchivePrintsItsHeaderOnEveryPage) {
  std::vector<ArchiveRecord> records;
  for (int i = 0; i < 80; ++i) {
    // Numbers from 100 to 179 all have three digits, so alphabetical and numerical order agree.
    records.push_back({"COGNOME" + std::to_string(100 + i), "NOME", kVerdiCode, "F", "05/03/60",
                       "SANREMO", "IM"});
  }
  std::string error;
  // The file is written directly, which must happen before the archive window opens and reads it.
  ASSERT_TRUE(RewriteArchive(tmp / "codarc.dat", records, &error)) << error;
  click_coolbar(kArchive);
  expect_box("Vuoi stampare l'intero archivio?", MsgIcon::question, MsgAnswer::yes, "Codice Fiscale",
             MsgButtons::yes_no);
  expect_printed("Archivio codici", 1);
  driver.click(program->loaded_archive()->print_button);
  ASSERT_EQ(driver.printers.printed().size(), 1u);
  const std::string list = pdf_text(driver.printers.printed()[0]);
  EXPECT_NE(list.find("Pagina n\xC2\xB0 1"), std::string::npos);
  // 80 records do not fit on one page, so a second page number must appear in the same document.
  EXPECT_NE(list.find("Pagina n\xC2\xB0 2"), std::string::npos) << list;
  EXPECT_NE(list.find("Totale record: 80"), std::string::npos);
}

TEST_F(NerbalWindowsTest, CoolbarButtonsSwitchTheChildren) {
  click_coolbar(kInfo);
  ASSERT_NE(program->loaded_about(), nullptr);
  // The about window gives three parts of the version, while the main caption gives two.
  EXPECT_EQ(program->loaded_about()->version.caption(), "Versione 1.0.0");
  driver.click(program->loaded_about()->command_line_help);
  ASSERT_EQ(driver.opener.requests().size(), 1u);
  // The opener only records the path, so the page's content is read back from the file that was
  // written.
  EXPECT_NE(read_file(driver.opener.requests()[0]).find("riga di comando"), std::string::npos);

  click_coolbar(kCreate);
  EXPECT_EQ(program->loaded_about(), nullptr);
  EXPECT_EQ(driver.app().active_child(), &generation());

  // The tooltip shows after the delay and goes with the pointer.
  Coolbar& bar = main_window().cool_bar();
  driver.move_mouse(main_window().cool_bar_box, bar.button(kArchive).x + 5, 10);
  // The bar captures the mouse so that it still hears of the pointer after it has left; without
  // that the tooltip could not be taken away.
  EXPECT_TRUE(bar.captured());
  driver.advance(Coolbar::kToolTipDelayUnitMs);
  EXPECT_EQ(bar.tooltip_text(), " Archivio codici ");
  driver.move_mouse(main_window().cool_bar_box, -1, -1);
  EXPECT_FALSE(bar.captured());
  EXPECT_EQ(bar.tooltip_text(), "");

  // Kept before the exit, so the check below still has the path of the file that was there.
  const std::string table = files.TablePath();
  EXPECT_TRUE(TableFiles::FileExists(table));
  click_coolbar(kExit);
  EXPECT_TRUE(driver.app().ended());
  // The fixture's TableFiles is still alive here, so it is the exit command that removed the
  // table, not the destructor.
  EXPECT_FALSE(TableFiles::FileExists(table));
}

}  // namespace
}  // namespace brenvox::nerbal::windows_test
