// The meters form on the recording double: its toolbar by the context each
// window was opened in, the texts a save (the activation of a meter on a
// customer) and a duplicate (a meter replaced) send with and without the
// readings typed, the delete of one row by its id, and a search by the
// operation date alone.
#include <gtest/gtest.h>

#include "app/forms/meters_form.h"
#include "app/forms/testing/recording_bars.h"
#include "app/records/duplicate_record.h"
#include "app/records/open_form.h"
#include "app/records/save_record.h"
#include "app/records/search_records.h"
#include "app/testing/records_fixture.h"

namespace tavrel::master_data::meters_form_test {
namespace {

using namespace toolbar_item;
using brenvox::MsgAnswer;
using records::testing::FormValue;
using records::testing::Texts;

// The customer form's context, standing for any context but the menu's.
constexpr std::string_view kCustomerContext = "Utenti";

class MetersFormTest : public records::testing::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    add_master_form_makers(state, bars);
  }
  std::shared_ptr<records::DataForm> open(std::string_view context) {
    auto form = open_meters_form(app, state, context);
    app.run_until_idle();
    return form;
  }
  // Meter 417, serial AB123, valid from 01/01/2008 to 31/12/2029, loaded.
  std::shared_ptr<records::DataForm> loaded_meter(std::string_view context) {
    auto form = open(context);
    for (const auto& [field, text] : {std::pair{0, "AB123"}, {2, "01012008"}, {3, "31122029"}}) {
      driver.type_into(form->Fendrix1(field), text);
      driver.press(brenvox::forms::vk::kTab);
    }
    form->Fendrix1(14).set_input("AB123");
    form->Fendrix1(10).set_valore(FormValue::real(417));
    form->set_record_mode(1);
    state.RecordMode = 1;
    forget_programs();
    return form;
  }
  // The enabled items among those the form switches, in item order.
  std::vector<int> enabled_items() const {
    std::vector<int> on;
    for (int item : {kNew, kSalva, kPrint, kCut, kRicerca, kScelta, kDuplica})
      if (bars.buttons.contains(item) && bars.buttons.at(item).enabled) on.push_back(item);
    return on;
  }
  std::string tooltip(int item) const { return bars.buttons.at(item).tooltip; }

  testing::RecordingBars bars;
};

TEST_F(MetersFormTest, TheToolbarFollowsTheContextOfEachWindow) {
  struct Case {
    std::string_view context;
    std::vector<int> enabled;
    const char* salva_tooltip;
  };
  const Case cases[] = {
      {kMetersMenuContext, {kNew, kSalva, kCut, kRicerca, kDuplica}, "Salva i dati misuratore in archivio misuratori"},
      {kCustomerContext, {kSalva, kDuplica}, "Attiva misuratore, aggiorna scheda utente e lett."},
      {"", {kSalva, kDuplica}, "Attiva misuratore, aggiorna scheda utente e lett."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context);
    bars.buttons.clear();
    auto form = open(c.context);
    EXPECT_EQ(state.ActiveDataForm, form.get());
    EXPECT_EQ(enabled_items(), c.enabled);
    EXPECT_FALSE(bars.buttons[kPrint].visible);
    EXPECT_EQ(tooltip(kSalva), c.salva_tooltip);
    EXPECT_EQ(tooltip(kDuplica), "Avvia duplicazione per sostituzione misuratore");
    EXPECT_EQ(state.MeterFormContext, "");  // the form took it

    app.unload(*form);
    app.run_until_idle();
    EXPECT_EQ(enabled_items(), std::vector<int>{kScelta});
    EXPECT_EQ(tooltip(kSalva), "Salva il record corrente");
    EXPECT_EQ(tooltip(kDuplica), "Duplica il record corrente");
    EXPECT_FALSE(bars.buttons[kPrint].visible);  // nothing here shows it again
  }
}

// Two meters windows, one from the menu and one from the customer form:
// each keeps its own context whichever is activated or closed.
TEST_F(MetersFormTest, TwoWindowsKeepTheirOwnContexts) {
  const std::vector<int> register_items{kNew, kSalva, kCut, kRicerca, kDuplica};
  const std::vector<int> activation_items{kSalva, kDuplica};
  auto from_menu = open(kMetersMenuContext);
  auto from_customer = open(kCustomerContext);
  EXPECT_EQ(enabled_items(), activation_items);
  app.show(*from_menu);
  app.run_until_idle();
  EXPECT_EQ(state.ActiveDataForm, from_menu.get());
  EXPECT_EQ(enabled_items(), register_items);
  app.show(*from_customer);
  app.run_until_idle();
  EXPECT_EQ(enabled_items(), activation_items);

  // Closing the customer's window leaves the menu's in its context, and a
  // window opened from the customer form afterwards is in activation mode.
  app.unload(*from_customer);
  app.run_until_idle();
  EXPECT_EQ(state.ActiveDataForm, from_menu.get());
  EXPECT_EQ(enabled_items(), register_items);
  EXPECT_EQ(tooltip(kSalva), "Salva i dati misuratore in archivio misuratori");
  auto again = open(kCustomerContext);
  EXPECT_EQ(enabled_items(), activation_items);
  app.show(*from_menu);  // a window is active when its close box is clicked
  app.run_until_idle();
  app.unload(*from_menu);
  app.run_until_idle();
  EXPECT_EQ(state.ActiveDataForm, again.get());
  EXPECT_EQ(enabled_items(), activation_items);
}

// Salva on a loaded meter fitted to a customer activates it: the meter row,
// then the customer's open record, then the first reading when one was
// typed (0 is a reading), each run at once.
TEST_F(MetersFormTest, SavingActivatesTheMeterOnTheCustomer) {
  const auto meter_update = [](const char* position) {
    return std::string("Update MOV__CON Set CNMATCO  =   'AB123',CNCALIB =null,CNDATIN = '01012008',CNDATFI = "
                       "'31122029',CNSFERE =null,CNCODPR =null,CNANNOP =null,CNFLAG =null,CNPOSIZ =") +
           position + ",CNIDPRO = 417,CNPRESA =null,User='op1',DatAgg='16122026' where MOV__CON.CNIDPRO = 417;";
  };
  const std::string customer_update =
      "Update ana__ute set utmatco='AB123' where utposiz == 12345 and utdatfi = '31122029' ;";
  struct Case {
    const char* position;
    const char* first_reading;
    Texts after_meter;
  };
  const Case cases[] = {
      {"12345", "10",
       {customer_update,
        "insert mov__let (ltposiz,ltdata,ltletmc,ltmatri) values (12345,'01012008',10,'AB123');"}},
      {"12345", "0",
       {customer_update, "insert mov__let (ltposiz,ltdata,ltletmc,ltmatri) values (12345,'01012008',0,'AB123');"}},
      {"12345", "", {customer_update}},
      {"", "10", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.position) + "/" + c.first_reading);
    auto form = loaded_meter(kCustomerContext);
    form->Fendrix1(8).set_input(c.position);
    form->Fendrix1(13).set_input(c.first_reading);
    expect_box("Aggiorno Misuratori ?");
    expect_box("Nessun elemento trovato per la selezione richiesta");  // no reload scripted
    EXPECT_EQ(records::SaveRecord(*form, false, false), records::SaveOutcome::saved);
    const Texts sent = programs();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent.front(), meter_update(*c.position ? " 12345" : "null"));
    EXPECT_EQ(Texts(sent.begin() + 1, sent.end() - 1), c.after_meter);
    app.unload(*form);
    app.run_until_idle();
  }
}

// Duplica replaces the meter: the version closed at the operation date, the
// copy inserted from the next day with the serial typed over the old one,
// the customer's records from that date on given the new serial, and the
// two readings where they were typed.
TEST_F(MetersFormTest, DuplicatingReplacesTheMeter) {
  const std::string close =
      "Update MOV__CON Set CNDATIN = '01012008',CNDATFI = '31012011',User='op1',DatAgg='16122026' where "
      "MOV__CON.CNIDPRO = 417;";
  const std::string copy =
      "Insert MOV__CON (CNMATCO  ,CNDATIN ,CNDATFI ,CNPOSIZ ,User,DatAgg) Values (   'CD456', '01022011', "
      "'31122029', 12345,'op1','16122026');";
  const std::string customer = "Update ana__ute set utmatco='CD456' where utposiz == 12345 and utdatfi > '31012011';";
  const std::string last = "insert mov__let (ltposiz,ltdata,ltletmc,ltmatri) values (12345,'31012011',350,'AB123');";
  const std::string first = "insert mov__let (ltposiz,ltdata,ltletmc,ltmatri) values (12345,'01022011',0,'CD456');";
  struct Case {
    const char* last_reading;
    const char* first_reading;
    Texts after_copy;
  };
  const Case cases[] = {
      {"350", "0", {customer, last, first}},
      {"350", "", {customer, last}},
      {"", "0", {customer, first}},
      {"", "", {customer}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.last_reading) + "/" + c.first_reading);
    auto form = loaded_meter(kCustomerContext);
    form->Fendrix1(8).set_input("12345");
    form->Fendrix1(0).set_input("CD456");
    form->Fendrix1(9).set_input("31012011");
    form->Fendrix1(12).set_input(c.last_reading);
    form->Fendrix1(13).set_input(c.first_reading);
    expect_box("Aggiorno Misuratori ?");
    expect_box("Aggiorno Misuratori ?");
    expect_box("Nessun elemento trovato per la selezione richiesta");  // no reload scripted
    records::DuplicateRecord(*form);
    const Texts sent = programs();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], close);
    EXPECT_EQ(sent[1], copy);
    EXPECT_EQ(Texts(sent.begin() + 3, sent.end()), c.after_copy);
    app.unload(*form);
    app.run_until_idle();
  }
}

// A serial goes into the customer's record and the readings as a literal,
// whatever the clerk typed in it.
TEST_F(MetersFormTest, ATypedSerialStaysInsideItsLiteral) {
  auto form = loaded_meter(kCustomerContext);
  form->Fendrix1(8).set_input("12345");
  form->Fendrix1(0).set_input("AB'1");
  form->Fendrix1(13).set_input("10");
  expect_box("Aggiorno Misuratori ?");
  expect_box("Nessun elemento trovato per la selezione richiesta");
  EXPECT_EQ(records::SaveRecord(*form, false, false), records::SaveOutcome::saved);
  const Texts sent = programs();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[1], "Update ana__ute set utmatco='AB''1' where utposiz == 12345 and utdatfi = '31122029' ;");
  EXPECT_EQ(sent[2], "insert mov__let (ltposiz,ltdata,ltletmc,ltmatri) values (12345,'01012008',10,'AB''1');");
}

// Cut deletes the loaded row by its id after a question that names the
// meter and its period; with no row loaded it asks and sends nothing.
TEST_F(MetersFormTest, CutDeletesTheLoadedRowByItsId) {
  struct Case {
    const char* id;
    MsgAnswer answer;
    Texts sent;
  };
  const Case cases[] = {
      {"417", MsgAnswer::ok, {"delete mov__con where cnidpro = 417;"}},
      {"417", MsgAnswer::cancel, {}},
      {"", MsgAnswer::ok, {}},
      {"4x7", MsgAnswer::ok, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto form = loaded_meter(kMetersMenuContext);
    form->Fendrix1(10).set_input(c.id);
    if (std::string(c.id) == "417") {
      expect_box("Confermi cancellazione misuratore matricola = AB123, validit\xE0 dal 01/01/2008 al 31/12/2029 ?",
                 c.answer);
    }
    form->SubCut();
    EXPECT_EQ(programs(), c.sent);
    EXPECT_EQ(form->Fendrix1(0).input(), "AB123");  // the form stays as it was
    app.unload(*form);
    app.run_until_idle();
  }
}

// The operation date alone searches the rows valid on that day.
TEST_F(MetersFormTest, SearchingByTheOperationDateAloneFindsTheRowsValidThen) {
  auto form = open(kMetersMenuContext);
  form->Fendrix1(9).set_input("15062026");
  forget_programs();
  expect_box("Nessun elemento trovato per la selezione richiesta");
  records::SearchRecords(*form, true, true);
  ASSERT_FALSE(programs().empty());
  EXPECT_EQ(programs().front(),
            "Select All MOV__CON.CNMATCO,MOV__CON.CNCALIB,MOV__CON.CNDATIN,MOV__CON.CNDATFI,MOV__CON.CNSFERE,"
            "MOV__CON.CNCODPR,MOV__CON.CNANNOP,MOV__CON.CNFLAG,MOV__CON.CNPOSIZ,MOV__CON.CNIDPRO,MOV__CON.CNPRESA,"
            "User,DatAgg from MOV__CON where  cndatin<='15062026' and cndatfi>='15062026' for extract;");
}

}  // namespace
}  // namespace tavrel::master_data::meters_form_test
