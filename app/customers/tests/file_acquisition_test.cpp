// The file acquisition on the recording double: the call of each job with
// its argument rules, the company values the payments need, the file
// dialog and its cancel, the single choice of the file kind, the events
// check, a failed procedure shown, the layout kept across activations, and
// the notices file shown beside the input file.
#include "app/customers/file_acquisition.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/customers/file_acquisition_call.h"
#include "app/forms/testing/recording_bars.h"
#include "app/testing/records_fixture.h"
#include "platform/forms/folder_list.h"
#include "platform/forms/rich_text_box.h"

namespace tavrel::customers {
namespace {

using records::testing::Texts;

// What the error box is expected to show when the scripted "Inslet" fails.
constexpr const char* kAcquisitionEngineError = "-1\"API\"@client, line 1: Divide by zero";
// The messages are written in a one-byte encoding, where \xE8 is the accented e. A hex escape
// takes in every hex digit that follows it, so the space after \xE8 is what ends it here.
constexpr const char* kNoReason =
    "Non \xE8 stata codificata nei parametri generali la causale contabile incasso bancoposta, impossibile "
    "continuare. Rivolgersi all'Amministratore di Sistema";
constexpr const char* kNoMunicipality =
    "Non \xE8 stato assegnato il codice comune, impossibile continuare. Rivolgersi al servizio assistenza";

// Inputs that are valid for all three jobs, so each case below changes only what its name says.
// The file kind, reading flag, registration date and events keep their defaults, which reach the
// calls as 0, '' or an empty argument.
AcquisitionInputs typical() {
  AcquisitionInputs in;
  in.path = "/dati/pag.txt";
  // The order matters: "Inslet" receives the four dates as separate arguments in this order, and
  // "TermOut" receives them joined into one text.
  in.range = {"01032024", "31032024", "01012024", "31122024"};
  in.municipality = "1";
  in.reason = "6";
  in.folder = "/dati";
  // The leading space is there to be trimmed: the expected calls have "Giro94.txt" and a bare 94.
  in.round = " 94";
  in.today = "16122026";
  return in;
}

// Table test of the call text alone, with no form or engine. Arguments are positional, so a value
// left out must still leave its comma, and a value that has to be a number but isn't must yield no
// call at all.
TEST(AcquisitionCall, TextsOfTheThreeJobs) {
  const struct {
    const char* name;
    AcquisitionMode mode;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(AcquisitionInputs&);
    const char* call;  // nullptr: no call
  } cases[] = {
      {"payments, nothing optional", AcquisitionMode::payments, [](AcquisitionInputs&) {},
       "Incassi('/dati/pag.txt','1',0,6,,,,,);"},
      {"payments, registration date and events", AcquisitionMode::payments,
       [](AcquisitionInputs& in) {
         in.file_kind = 1;
         in.registration_date = "01011901";
         // Four events for the last four positions: " 902" is trimmed and "0" counts as no event
         // but keeps its place, which gives 901,902,,904.
         in.events = {"901", " 902", "0", "904"};
       },
       "Incassi('/dati/pag.txt','1',1,6,'01011901',901,902,,904);"},
      {"payments, a date not of eight characters passes nothing", AcquisitionMode::payments,
       [](AcquisitionInputs& in) { in.registration_date = "0103"; }, "Incassi('/dati/pag.txt','1',0,6,,,,,);"},
      {"payments, a quote in the path is doubled", AcquisitionMode::payments,
       [](AcquisitionInputs& in) { in.path = "/dati/d'arco.txt"; }, "Incassi('/dati/d''arco.txt','1',0,6,,,,,);"},
      {"payments, an event that is no number", AcquisitionMode::payments,
       [](AcquisitionInputs& in) { in.events[3] = "1);drop"; }, nullptr},
      {"readings", AcquisitionMode::readings,
       [](AcquisitionInputs& in) {
         in.file_kind = 2;
         // The trailing space must go: the call ends in 'S'.
         in.reading_flag = "S ";
       },
       "Inslet('/dati/pag.txt','01032024','31032024','01012024','31122024',2,'S');"},
      {"readings, empty dates and flag", AcquisitionMode::readings,
       [](AcquisitionInputs& in) { in.range = {"", "", "", ""}; }, "Inslet('/dati/pag.txt','','','','',0,'');"},
      {"terminal file", AcquisitionMode::terminal_file, [](AcquisitionInputs&) {},
       "TermOut('/dati\\Giro94.txt','16122026',,,94,,'01032024310320240101202431122024');"},
      {"terminal file, a folder that ends in a separator, one range field empty", AcquisitionMode::terminal_file,
       [](AcquisitionInputs& in) {
         // A backslash and a space: once trimmed, the folder already ends in a separator, so no
         // second one is added before "Giro94.txt".
         in.folder = "\\ ";
         // An empty date adds nothing to the joined text, not even blanks: three dates of eight
         // characters leave 24 instead of 32.
         in.range[1] = "";
       },
       "TermOut('\\Giro94.txt','16122026',,,94,,'010320240101202431122024');"},
      {"terminal file, a round that is no number", AcquisitionMode::terminal_file,
       [](AcquisitionInputs& in) { in.round = "9'4"; }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so one case's change cannot reach the next.
    AcquisitionInputs in = typical();
    c.change(in);
    const std::optional<std::string> call = acquisition_call(c.mode, in);
    if (c.call == nullptr) {
      // The streamed part is evaluated only when the check fails, that is when a call exists, so
      // the dereference never meets an empty optional.
      EXPECT_FALSE(call) << *call;
    } else {
      // A missing call is reported as "(none)" instead of dereferencing an empty optional.
      EXPECT_EQ(call.value_or("(none)"), c.call);
    }
  }
}

// Runs the form against the recording double: tests queue dialog answers and expected boxes first,
// then open the form or click, then compare the recorded programs.
class FileAcquisitionTest : public records::testing::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    // cod04 becomes the reason (6) and cod05 the municipality ('1') in "Incassi". Payments need
    // both, so tests of their absence set them back to 0.
    state.CompanyRecord.cod04 = 6;
    state.CompanyRecord.cod05 = 1;
    // The process id keeps test programs running at the same time out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("acquisition_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    // A test may never have opened the form, or the form may have closed itself, so both are
    // checked before unloading. This comes before the base class's TearDown because the form still
    // uses the application and the state.
    if (form && form->loaded()) app.unload(*form);
    form.reset();
    std::filesystem::remove_all(folder);
    RecordsTest::TearDown();
  }
  // The menu's way: RequestCode first, then a new form shown.
  FileAcquisition& open(AcquisitionMode mode) {
    state.RequestCode = std::int16_t(mode);
    form = app.create<FileAcquisition>(state, services);
    app.show(*form);
    app.run_until_idle();
    // Drops whatever opening the form sent, so programs() afterwards lists only what the test's
    // own actions send.
    forget_programs();
    return *form;
  }
  // Button 0 starts the job, button 1 shows the notices file.
  void click(int button) {
    app.click(form->get<brenvox::forms::CommandButton>("Command1", button));
    app.run_until_idle();
  }
  std::string path_shown() const { return form->get<brenvox::forms::Label>("Label1").caption(); }
  std::vector<std::string> kinds() const {
    const auto& list = form->get<brenvox::forms::ListBox>("List1");
    std::vector<std::string> items;
    for (int i = 0; i < list.list_count(); ++i) items.push_back(list.list(i));
    return items;
  }

  // Declared before services, which is initialised from it: members are built in declaration
  // order.
  master_data::testing::RecordingBars bars;
  CustomerServices services{bars, {"/site", "/opt/tavrel"}, [](std::string_view) { return false; }};
  std::shared_ptr<FileAcquisition> form;
  std::filesystem::path folder;
};

TEST_F(FileAcquisitionTest, PaymentsAskForTheFileAndSendIncassi) {
  // Queued before opening, because the dialog comes up while the form is being shown.
  driver.dialogs.answers.push_back("/dati/pag.txt");
  FileAcquisition& acquisition = open(AcquisitionMode::payments);
  ASSERT_EQ(driver.dialogs.asked.size(), 1u);
  EXPECT_EQ(driver.dialogs.asked[0].initial_folder, "/site");
  EXPECT_EQ(path_shown(), "/dati/pag.txt");
  EXPECT_EQ(acquisition.caption(), "Acquisizione incassi da BancoPosta");
  EXPECT_EQ(kinds(), (Texts{"EX", "TD"}));
  EXPECT_TRUE(acquisition.Fendrix1(acquisition_field::kReason).visible());
  EXPECT_TRUE(acquisition.Fendrix1(acquisition_field::kReason).display_only());
  EXPECT_FALSE(acquisition.Fendrix1(acquisition_field::kRound).visible());
  EXPECT_FALSE(bars.buttons[tavrel::master_data::toolbar_item::kPrint].visible);

  // The second kind ticked takes the tick from the first.
  auto& list = acquisition.get<brenvox::forms::ListBox>("List1");
  // The ticked row's index is the file kind, so this tick makes the third argument of "Incassi" 1.
  list.person_tick(1);
  EXPECT_FALSE(list.checked(0));
  acquisition.Fendrix1(acquisition_field::kRegistrationDate).set_input("01011901");
  // This field fills the second of the four event positions; the other three stay empty, hence
  // ,,902,, after the date.
  acquisition.Fendrix1(acquisition_field::kNoticeResolved).set_input("902");
  expect_box("Acquisizione incassi terminata.");
  click(0);
  EXPECT_EQ(programs(), (Texts{"Incassi('/dati/pag.txt','1',1,6,'01011901',,902,,);"}));
  EXPECT_EQ(control.Tipo, 0);
}

// Both messages are expected in one opening: the missing reason does not keep the missing
// municipality from being reported.
TEST_F(FileAcquisitionTest, PaymentsWithoutCompanyValuesCloseWithoutADialog) {
  state.CompanyRecord.cod04 = 0;
  state.CompanyRecord.cod05 = 0;
  expect_box(kNoReason);
  expect_box(kNoMunicipality);
  open(AcquisitionMode::payments);
  EXPECT_FALSE(form->loaded());
  EXPECT_TRUE(driver.dialogs.asked.empty());
  EXPECT_EQ(programs(), Texts{});
}

// For readings a missing municipality is no error: no box is expected and the form stays open, but
// the file dialog is skipped.
TEST_F(FileAcquisitionTest, ReadingsWithoutCompanyValuesAskNothing) {
  state.CompanyRecord.cod05 = 0;
  FileAcquisition& acquisition = open(AcquisitionMode::readings);
  EXPECT_TRUE(acquisition.loaded());
  EXPECT_TRUE(driver.dialogs.asked.empty());
  EXPECT_EQ(path_shown(), "");
}

// With no answer queued the dialog counts as cancelled; the path stays empty, and the start button
// then sends nothing.
TEST_F(FileAcquisitionTest, ACancelledDialogSendsNothing) {
  open(AcquisitionMode::readings);
  ASSERT_EQ(driver.dialogs.asked.size(), 1u);
  EXPECT_EQ(path_shown(), "");
  click(0);
  EXPECT_EQ(programs(), Texts{});
}

TEST_F(FileAcquisitionTest, APaymentBeforeSuspensionNeedsTheOtherEvents) {
  driver.dialogs.answers.push_back("/dati/pag.txt");
  FileAcquisition& acquisition = open(AcquisitionMode::payments);
  // Only the first event is filled in, which is the combination the form must refuse before
  // sending.
  acquisition.Fendrix1(acquisition_field::kPaidBeforeSuspension).set_valore(brenvox::controls::FormValue::real(901));
  expect_box(
      "Attenzione: hai valorizzazto il campo incasso prima sospensione per cui \xE8 obbligatorio valorizzare i campi "
      "Codice evento risolta diffida e Codice evento Attesa Notifica da cancellare");
  click(0);
  EXPECT_EQ(programs(), Texts{});
  // Any one of the others is enough.
  acquisition.Fendrix1(acquisition_field::kFurtherEvent).set_valore(brenvox::controls::FormValue::real(904));
  expect_box("Acquisizione incassi terminata.");
  click(0);
  ASSERT_EQ(programs().size(), 1u);
  EXPECT_TRUE(programs()[0].starts_with("Incassi("));
}

TEST_F(FileAcquisitionTest, AFailedProcedureIsShown) {
  driver.dialogs.answers.push_back("/dati/let.txt");
  open(AcquisitionMode::readings);
  brenvox::corvinde::testing::ScriptedProgram refused;
  refused.fails = true;
  // Matched by the exact call text: untouched fields give four empty dates, kind 0 and an empty
  // flag.
  api.on("Inslet('/dati/let.txt','','','','',0,'');", refused);
  expect_box(kAcquisitionEngineError);
  click(0);
  // Tipo must be back at 0 after a failure too, just as after a successful run.
  EXPECT_EQ(control.Tipo, 0);
}

TEST_F(FileAcquisitionTest, TheTerminalFileGoesToTheFolderChosenInTheFolderList) {
  std::filesystem::create_directories(folder / "giri");
  std::filesystem::create_directories(folder / "archivio");
  // Must be set before the form opens, since the folder list takes its starting point from it.
  services.site.data_folder = folder.string();
  FileAcquisition& acquisition = open(AcquisitionMode::terminal_file);
  EXPECT_TRUE(driver.dialogs.asked.empty());
  EXPECT_EQ(acquisition.caption(), "Produzione file per terminalini");
  EXPECT_EQ(kinds(), Texts{"Per Isidata"});
  EXPECT_EQ(acquisition.get<brenvox::forms::CommandButton>("Command1", 0).caption(), "Inizia preparazione");
  // The list starts at the site's root; a double click opens "giri".
  auto& folders = acquisition.get<brenvox::forms::FolderList>("Dir1");
  ASSERT_TRUE(folders.visible());
  ASSERT_EQ(folders.list_count(), 3);
  EXPECT_EQ(folders.list(2), "  giri");
  // Rows are counted from 0, so two row heights plus 5 lands inside the third row, "giri".
  app.double_click(folders, 0, 2 * brenvox::forms::kListItemHeight + 5);
  acquisition.Fendrix1(acquisition_field::kRound).set_input("94");
  acquisition.Fendrix1(acquisition_field::kFirstReadingDate).set_input("01042024");
  expect_box("Preparazione del file per terminalini terminata.");
  click(0);
  // The chosen folder keeps its slashes and the call adds a backslash before the file name. Only
  // one date was typed, so the last argument is that date alone.
  EXPECT_EQ(programs(), (Texts{"TermOut('" + folder.string() + "/giri\\Giro94.txt','16122026',,,94,,'01042024');"}));
}

// Two answers are queued because the form asks for its file again on return. The kinds must be
// listed once, not twice, and the typed flag must be gone.
TEST_F(FileAcquisitionTest, ComingBackLaysTheFormOutAgain) {
  driver.dialogs.answers.push_back("/dati/a.txt");
  driver.dialogs.answers.push_back("/dati/b.txt");
  FileAcquisition& acquisition = open(AcquisitionMode::readings);
  acquisition.Fendrix1(acquisition_field::kReadingFlag).set_input("S");
  auto other = app.create<brenvox::forms::Form>("Other", brenvox::forms::FormKind::mdi_child);
  app.show(*other);
  app.run_until_idle();
  // Another window's job leaves this form's alone.
  state.RequestCode = 0;
  app.show(acquisition);
  app.run_until_idle();
  EXPECT_EQ(acquisition.mode(), AcquisitionMode::readings);
  EXPECT_EQ(kinds(), (Texts{"Da file ASCII x Codice cli.", "Da file ASCII x Giro e pro.", "Da file Terminale Isidata"}));
  EXPECT_EQ(acquisition.Fendrix1(acquisition_field::kReadingFlag).input(), "");
  EXPECT_EQ(path_shown(), "/dati/b.txt");
  // TearDown unloads only the fixture's own form, so this one is unloaded here.
  app.unload(*other);
}

TEST_F(FileAcquisitionTest, TheNoticesBesideTheFileAreShown) {
  const std::string input = (folder / "let.txt").string();
  driver.dialogs.answers.push_back(input);
  FileAcquisition& acquisition = open(AcquisitionMode::readings);
  auto& result = acquisition.get<brenvox::forms::RichTextBox>("RichTextBox1");
  result.set_text("earlier");
  // No notices file: the box keeps what it showed.
  click(1);
  EXPECT_EQ(result.text(), "earlier");
  // The suffix is added to the whole name, giving "let.txt.Avvisi". The temporary stream closes at
  // the end of this statement, so the text is on disk before the click.
  std::ofstream(input + ".Avvisi", std::ios::binary) << "Riga 2: posizione sconosciuta: 77;01032024;120\r\n";
  click(1);
  EXPECT_EQ(result.text(), "Riga 2: posizione sconosciuta: 77;01032024;120\r\n");
}

}  // namespace
}  // namespace tavrel::customers
