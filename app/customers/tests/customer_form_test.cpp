// The customer form on the recording double: the operator's layout read
// from ord__ute once per work area and written back row by row where it
// changed, the main toolbar as the form leaves it, the charges' VAT and
// totals, the address views, the closing-reading reminder, the next
// customer code, the focus given back after a code table, the alarm notes
// and the grid area shared by the shown grids and following the window's
// size.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/customers/customer_form.h"
#include "app/customers/customer_indexes.h"
#include "app/forms/testing/recording_bars.h"
#include "app/records/detail_grids.h"
#include "app/records/detail_rows.h"
#include "app/records/open_form.h"
#include "app/testing/records_fixture.h"
#include "platform/forms/choice_buttons.h"

namespace tavrel::customers {
namespace {

namespace ui = brenvox::forms;
using records::testing::FormValue;
using records::testing::Texts;

constexpr const char* kAnyRow = "select ordsta from ord__ute where codiceop = 3 for extract;";

std::string row_select(const std::string& nome) {
  return "select ordsta from ord__ute where codiceop = 3 and nomeca ='" + nome + "' for extract;";
}

class CustomerFormTest : public records::testing::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    state.OperatorCode = 3;
    add_customer_form_makers(state, services);
  }
  void TearDown() override {
    for (const auto& form : std::vector(app.forms()))
      if (form.get() != state.MainWindow && form->loaded()) app.unload(*form);
    app.run_until_idle();
    RecordsTest::TearDown();
  }
  // Opens the form as the main menu does.
  std::shared_ptr<CustomerForm> open() {
    auto form = std::dynamic_pointer_cast<CustomerForm>(state.data_form_makers.at("Utenti")(app, state));
    records::OpenForm(*form, true, "");
    app.run_until_idle();
    return form;
  }
  void close(CustomerForm& form) {
    app.unload(form);
    app.run_until_idle();
  }
  // The operator's rows: none at all, or these bindings' ordsta (every
  // other binding answering no row).
  void script_rows(const std::vector<std::pair<std::string, std::string>>& rows) {
    api.select(kAnyRow, {}, 1);
    if (rows.empty()) return;
    api.select(kAnyRow, {texts({rows.front().second.c_str()})}, 1);
    const auto bindings = app.create<records::DataForm>(
        records::data_form_definition(customer_form_definition(), state.field_state), state);
    for (const auto* fields : {&bindings->Fendrix1(), &bindings->Fendrix2()})
      for (const auto* field : *fields) api.select(row_select(field->nome()), {}, 1);
    for (const auto& [nome, ordsta] : rows) api.select(row_select(nome), {texts({ordsta.c_str()})}, 1);
  }
  std::string label(CustomerForm& form, const char* name, int index = ui::kNoIndex) {
    return form.get<ui::Label>(name, index).caption();
  }

  master_data::testing::RecordingBars bars;
  CustomerServices services{bars, {}, [](std::string_view) { return false; }};
};


// Positions in the layout texts: the master fields, then the detail columns.
constexpr std::size_t kMasters = 77;

TEST_F(CustomerFormTest, AnOperatorWithoutRowsGetsTheDesignLayoutOncePerWorkArea) {
  script_rows({});
  auto form = open();
  EXPECT_EQ(programs(), Texts{kAnyRow});
  ASSERT_EQ(state.CustomerSortString.size(), 132u);
  ASSERT_EQ(state.CustomerPrintFlags.size(), 132u);
  EXPECT_EQ(state.CustomerSortString.substr(0, 2), "  ");
  EXPECT_EQ(state.CustomerPrintFlags.substr(0, 2), "SS");
  // The bill id of the consumption grid: sorted descending, not printed.
  EXPECT_EQ(state.CustomerSortString[kMasters + 10], 'D');
  EXPECT_EQ(state.CustomerPrintFlags[kMasters + 10], 'N');
  EXPECT_EQ(state.CustomerSortString[kMasters + 40], 'C');
  EXPECT_EQ(state.CustomerPrintFlags[kMasters + 40], 'S');

  // Nothing changed, nothing written; the next opening reads nothing.
  forget_programs();
  close(*form);
  form = open();
  EXPECT_EQ(programs(), Texts{});
  close(*form);

  // The start-up at a change of work area empties the texts: read again.
  state.CustomerSortString.clear();
  state.CustomerPrintFlags.clear();
  forget_programs();
  form = open();
  EXPECT_EQ(programs(), Texts{kAnyRow});
}

TEST_F(CustomerFormTest, TheOperatorsRowsFillTheLayoutAndSharedRowsLoadAlike) {
  script_rows({{"ANA__UTE.UTPOSIZ", "DN"}, {"", "CS"}, {"iva", "DN"}, {"MOV__DCO.DC_ANNO", "CS"}});
  auto form = open();
  const Texts sent = programs();
  ASSERT_EQ(sent.size(), 133u);  // the operator's rows, then one read per field
  EXPECT_EQ(sent[0], kAnyRow);
  EXPECT_EQ(sent[1], row_select("ANA__UTE.UTPOSIZ"));
  EXPECT_EQ(sent[kMasters + 1], row_select("MOV__DCO.DC_MESE"));

  struct Case {
    std::size_t position;
    char sort;
    char print;
  };
  const Case cases[] = {
      {0, 'D', 'N'},                            // its own row
      {4, 'C', 'S'},  {46, 'C', 'S'}, {67, 'C', 'S'},  // the unbound fields' row
      {48, 'D', 'N'}, {50, 'D', 'N'},           // the VAT rates' row
      {1, ' ', 'N'},                            // a master field without a row
      {kMasters + 1, 'C', 'S'},                 // a detail column with its row
      {kMasters + 10, ' ', ' '},                // a detail column without one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(state.CustomerSortString[c.position], c.sort);
    EXPECT_EQ(state.CustomerPrintFlags[c.position], c.print);
  }
  // The activation puts the master fields' letters into their Ordinamento.
  EXPECT_EQ(form->Fendrix1(0).ordinamento(), "D");
  EXPECT_EQ(form->Fendrix1(4).ordinamento(), "C");
}

TEST_F(CustomerFormTest, ClosingWritesOnlyTheRowsThatChanged) {
  const auto insert = [](const std::string& nome, const std::string& ordsta) {
    return "insert ord__ute (codiceop,nomeca,ordsta) values (3,'" + nome + "','" + ordsta + "');";
  };
  struct Case {
    const char* name;
    std::function<void(CustomerForm&)> change;
    std::string existing_row;  // the binding whose row the operator already has
    Texts written;
  };
  const Case cases[] = {
      {"a new row", [](CustomerForm& f) { f.Fendrix1(1).set_ordinamento("C"); }, "",
       {row_select("ANA__UTE.UTUTENT"), insert("ANA__UTE.UTUTENT", "CS")}},
      {"an existing row", [](CustomerForm& f) { f.Fendrix1(1).set_ordinamento("C"); }, "ANA__UTE.UTUTENT",
       {row_select("ANA__UTE.UTUTENT"),
        "update ord__ute set ordsta ='CS' where codiceop ==3 and nomeca=='ANA__UTE.UTUTENT';"}},
      {"a print letter", [](CustomerForm& f) { f.Fendrix2(10).set_default_text(""); }, "",
       {row_select("MOV__DCO.blidpro"), insert("MOV__DCO.blidpro", "DS")}},
      {"two fields", [](CustomerForm& f) {
         f.Fendrix1(2).set_ordinamento("D");
         f.Fendrix2(0).set_ordinamento("C");
       }, "",
       {row_select("ANA__UTE.UTDATNA"), insert("ANA__UTE.UTDATNA", "DS"), row_select("MOV__DCO.DC_MESE"),
        insert("MOV__DCO.DC_MESE", "CS")}},
      // A shared row holds the letters of its last field.
      {"a shared row's last field", [](CustomerForm& f) { f.Fendrix1(67).set_ordinamento("C"); }, "",
       {row_select(""), insert("", "CS")}},
      {"a shared row's other field", [](CustomerForm& f) { f.Fendrix1(46).set_ordinamento("C"); }, "", {}},
      {"the VAT rates' row", [](CustomerForm& f) { f.Fendrix1(50).set_ordinamento("D"); }, "",
       {row_select("iva"), insert("iva", "DS")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.CustomerSortString.clear();
    state.CustomerPrintFlags.clear();
    script_rows({});
    auto form = open();
    if (!c.existing_row.empty()) api.select(row_select(c.existing_row), {texts({"  "})}, 1);
    forget_programs();
    c.change(*form);
    close(*form);
    EXPECT_EQ(programs(), c.written);
    if (!c.existing_row.empty()) api.select(row_select(c.existing_row), {}, 1);
  }
}

TEST_F(CustomerFormTest, TheMainToolbarFollowsTheForm) {
  script_rows({});
  const auto on = [this](int item) { return bars.buttons.at(item).enabled; };
  const std::vector<int> grid_buttons{11, 12, 13, 15, 17, 18, 19};
  auto form = open();
  EXPECT_EQ(state.OpenCustomerForm, form.get());
  for (int item = 1; item <= 30; ++item) EXPECT_TRUE(on(item)) << item;
  EXPECT_TRUE(on(33));
  EXPECT_TRUE(on(36));
  EXPECT_FALSE(on(31));
  EXPECT_FALSE(bars.buttons.at(5).visible);
  EXPECT_EQ(bars.buttons.at(11).tooltip, "Mostra/Nascondi dettagli consumi");
  EXPECT_EQ(bars.buttons.at(19).tooltip, "Mostra/Nascondi dettagli misuratori");
  EXPECT_FALSE(form->Fendrix1(27).enabled());
  EXPECT_TRUE(form->get<ui::OptionButton>("Option1").value());

  // Another window active: every command off, the tooltips emptied.
  auto other = open_form(records::testing::kStreetsForm);
  app.show(*other);
  app.run_until_idle();
  for (int item = 1; item <= 31; ++item) EXPECT_FALSE(on(item)) << item;
  EXPECT_FALSE(on(33));
  EXPECT_EQ(bars.buttons.at(5).image, 22);
  for (int item : grid_buttons) EXPECT_EQ(bars.buttons.at(item).tooltip, "") << item;
  EXPECT_EQ(bars.buttons.at(5).tooltip, "");
  app.unload(*other);
  app.show(*form);
  app.run_until_idle();
  EXPECT_TRUE(on(1));
  EXPECT_EQ(bars.buttons.at(17).tooltip, "Mostra/Nascondi note");

  state.SelectedRowId = 12;
  close(*form);
  EXPECT_EQ(state.OpenCustomerForm, nullptr);
  EXPECT_EQ(state.SelectedRowId, 0);
  EXPECT_TRUE(on(31));
  for (int item = 1; item <= 30; ++item) EXPECT_FALSE(on(item)) << item;
  EXPECT_FALSE(on(36));
}

TEST_F(CustomerFormTest, RicalcolaShowsTheChargesVatAndTotals) {
  struct Case {
    std::array<double, 3> charges;
    std::array<double, 3> rates;
    std::array<const char*, 3> vat;
    const char* taxable;
    const char* total_vat;
    const char* total;
  };
  const Case cases[] = {
      {{100, 50, 10}, {10, 0, 20}, {"10,00", "0,00", "2,00"}, "160,00", "12,00", "172,00"},
      {{0, 0, 0}, {0, 0, 0}, {"0,00", "0,00", "0,00"}, "0,00", "0,00", "0,00"},
      {{1234567.5, 0.1, 0}, {20, 22, 4}, {"246.913,50", "0,02", "0,00"}, "1.234.567,60", "246.913,52",
       "1.481.481,12"},
  };
  script_rows({});
  auto form = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taxable);
    for (int k = 0; k < 3; ++k) {
      form->Fendrix1(38 + k).set_valore(FormValue::real(c.charges[std::size_t(k)]));
      form->Fendrix1(48 + k).set_valore(FormValue::real(c.rates[std::size_t(k)]));
    }
    form->Ricalcola();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(label(*form, "impiva", k), c.vat[std::size_t(k)]);
    EXPECT_EQ(label(*form, "totaimp"), c.taxable);
    EXPECT_EQ(label(*form, "totaiva"), c.total_vat);
    EXPECT_EQ(label(*form, "totagen"), c.total);
  }
  // Empty fields count as 0; leaving a charge's VAT code recomputes.
  for (int i : {38, 39, 40, 48, 49, 50}) form->Fendrix1(i).set_valore(FormValue());
  form->Fendrix1(38).set_valore(FormValue::real(10));
  form->Fendrix1(48).set_valore(FormValue::real(10));
  form->Fendrix1(41).on_lost_focus();
  EXPECT_EQ(label(*form, "totagen"), "11,00");
}

TEST_F(CustomerFormTest, TheOptionButtonsSwitchTheFrames) {
  struct Case {
    const char* option;
    std::array<bool, 4> frames;  // Frame1 to Frame4 shown
  };
  const Case cases[] = {
      {"Option2", {false, true, false, true}},
      {"Option3", {true, false, false, false}},
      {"Option1", {false, false, true, true}},
  };
  script_rows({});
  auto form = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    driver.click(form->get<ui::OptionButton>(c.option));
    for (int f = 0; f < 4; ++f)
      EXPECT_EQ(form->get<ui::Frame>("Frame" + std::to_string(f + 1)).visible(), c.frames[std::size_t(f)]) << f + 1;
    for (const char* option : {"Option1", "Option2", "Option3"}) {
      const ui::Rgb expected = std::string(option) == c.option ? ui::Rgb{128, 128, 255} : ui::Rgb{192, 192, 192};
      EXPECT_EQ(form->get<ui::OptionButton>(option).back_color(), expected) << option;
    }
  }
}

TEST_F(CustomerFormTest, CancellingTheSupplyRemindsOfTheClosingReading) {
  struct Case {
    const char* before;
    const char* after;
    bool reminded;
  };
  const Case cases[] = {{"F", "D", true}, {"", "D", true}, {"D", "D", false}, {"F", "S", false}};
  script_rows({});
  auto form = open();
  ui::Control& status = form->Fendrix1(44);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " to " + c.after);
    form->Fendrix1(44).set_valore(FormValue::text(c.before));
    status.on_got_focus();
    form->Fendrix1(44).set_valore(FormValue::text(c.after));
    if (c.reminded) expect_box("Inserire la lettura di chiusura per l'utente");
    status.on_lost_focus();
    EXPECT_EQ(driver.boxes.pending(), 0u);
  }
  // Its focus shows the field's help line.
  EXPECT_EQ(bars.help_line, form->Fendrix1(44).tooltip());
}

TEST_F(CustomerFormTest, ADoubleClickOnAnEmptyCodeProposesTheNextOne) {
  script_rows({});
  auto form = open();
  api.select(" select max(ANA__UTE.UTPOSIZ) from ANA__UTE;", {texts({"41"})}, 1);
  forget_programs();
  driver.double_click(form->Fendrix1(0));
  EXPECT_EQ(programs(), Texts{" select max(ANA__UTE.UTPOSIZ) from ANA__UTE;"});
  EXPECT_EQ(brenvox::controls::to_number(form->Fendrix1(0).valore()), 42.0);
  EXPECT_TRUE(form->Fendrix1(1).has_focus());

  // A filled code stays as it is.
  forget_programs();
  driver.double_click(form->Fendrix1(0));
  EXPECT_EQ(programs(), Texts{});
  EXPECT_EQ(brenvox::controls::to_number(form->Fendrix1(0).valore()), 42.0);
}

TEST_F(CustomerFormTest, TheFieldThatAskedForACodeGetsTheFocusBack) {
  script_rows({});
  auto form = open();
  driver.double_click(form->Fendrix1(9));
  EXPECT_EQ(state.LookupRequester, &form->Fendrix1(9));
  EXPECT_EQ(state.LookupRequesterIndex, 9);

  auto other = open_form(records::testing::kStreetsForm);
  form->Fendrix1(1).set_focus();
  app.show(*form);
  app.run_until_idle();
  EXPECT_TRUE(form->Fendrix1(9).has_focus());
  EXPECT_EQ(state.LookupRequesterIndex, 0);
  app.unload(*other);
}

TEST_F(CustomerFormTest, AClickOnTheAlarmNotesClosesThem) {
  script_rows({});
  auto form = open();
  ui::RichTextBox& notes = *form->RichTextBox1();
  notes.set_text("Attenzione ! CANE\n");
  notes.set_visible(true);
  bars.set_button_enabled(1, false);
  bars.set_button_visible(5, true);
  driver.click(notes);
  EXPECT_FALSE(notes.visible());
  EXPECT_EQ(notes.text(), "");
  EXPECT_TRUE(bars.buttons.at(1).enabled);
  EXPECT_FALSE(bars.buttons.at(5).visible);
}

// A clear hides the alarm notes; a new version of the customer asks
// whether its credit starts from nothing, and has nothing to do once it
// is stored.
TEST_F(CustomerFormTest, AClearHidesTheNotesAndANewVersionMayDropTheCredit) {
  script_rows({});
  auto form = open();
  ui::RichTextBox& notes = *form->RichTextBox1();
  notes.set_text("Attenzione ! CANE\n");
  notes.set_visible(true);
  records::ClearForm(*form);
  EXPECT_FALSE(notes.visible());
  EXPECT_EQ(notes.text(), "");

  for (const auto& [answer, credit] : {std::pair{brenvox::MsgAnswer::yes, FormValue::real(0)},
                                       std::pair{brenvox::MsgAnswer::no, FormValue::real(12.5)}}) {
    form->Fendrix1(customer_field::kCredit).set_valore(FormValue::real(12.5));
    expect_box("Azzero il campo credito sulla scheda nuova ?", answer);
    EXPECT_FALSE(form->on_duplicate());
    EXPECT_EQ(form->Fendrix1(customer_field::kCredit).valore(), credit);
  }
}

// A new reading or event row names the operator at the keyboard, and a
// reading row takes the customer's meter serial.
TEST_F(CustomerFormTest, NewReadingAndEventRowsNameTheOperatorAndTheMeter) {
  script_rows({});
  auto form = open();
  form->Fendrix1(customer_field::kMeterSerial).set_input("AB123");
  records::EditGridRow(*form, kReadingsGrid, true, true);
  const int readings = records::first_editor(state, kReadingsGrid);
  EXPECT_EQ(form->Fendrix2(readings + readings_column::kOperator).input(), " 3");
  EXPECT_EQ(form->Fendrix2(readings + readings_column::kMeterSerial).input(), "AB123");
  EXPECT_EQ(form->Fendrix2(readings + readings_column::kReading).input(), "");
  records::EditGridRow(*form, kEventsGrid, true, true);
  EXPECT_EQ(form->Fendrix2(records::first_editor(state, kEventsGrid) + events_column::kOperator).input(), " 3");
}

TEST_F(CustomerFormTest, TheShownGridsShareTheGridArea) {
  script_rows({});
  auto form = open();
  const ui::Rect area = form->Grid1(0).bounds();
  const auto toggle = [&](int g) {
    form->Grid1(g).set_visible(!form->Grid1(g).visible());
    form->detail_grid_toggled();
  };
  toggle(5);
  records::EditGridRow(*form, 5, true, true);  // a new event row being typed
  toggle(2);
  EXPECT_EQ(form->Grid1(2).bounds().top, area.top);
  // The row's editors follow their grid down.
  const ui::Rect editor = form->Fendrix2(40).bounds();
  EXPECT_GE(editor.top, form->Grid1(5).bounds().top);
  EXPECT_LE(editor.bottom(), form->Grid1(5).bounds().bottom());
  EXPECT_EQ(form->Grid1(2).bounds().bottom(), form->Grid1(5).bounds().top);
  EXPECT_EQ(form->Grid1(5).bounds().bottom(), area.bottom());
  EXPECT_EQ(form->Grid1(2).bounds().height, area.height / 2);
  toggle(2);
  EXPECT_EQ(form->Grid1(5).bounds().top, area.top);
  EXPECT_EQ(form->Grid1(5).bounds().height, area.height);

  // Maximized, the window gives the band its room, keeping the design's
  // margins; made small, the band keeps a usable size.
  const ui::Rect design = form->bounds();
  toggle(2);
  form->move({0, 0, design.width + 3000, design.height + 2000});
  EXPECT_EQ(form->Grid1(2).bounds().width, area.width + 3000);
  EXPECT_EQ(form->Grid1(5).bounds().bottom(), area.bottom() + 2000);
  EXPECT_EQ(form->Grid1(2).bounds().bottom(), form->Grid1(5).bounds().top);
  form->move({0, 0, 3000, 3000});
  EXPECT_GE(form->Grid1(2).bounds().width, 4000);
  EXPECT_GE(form->Grid1(5).bounds().bottom() - form->Grid1(2).bounds().top, 1500);
  form->move(design);
  EXPECT_EQ(form->Grid1(2).bounds().top, area.top);
  EXPECT_EQ(form->Grid1(5).bounds().bottom(), area.bottom());
  EXPECT_EQ(form->Grid1(5).bounds().width, area.width);
}

}  // namespace
}  // namespace tavrel::customers
