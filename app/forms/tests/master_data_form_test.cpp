// The template handlers on the master-data forms themselves, headless, on
// the recording double: the toolbar following the form activated last, the
// help line of the focused field, Cut where a form deletes by code and
// nowhere else, and the forms that end a pending code pick.
#include <gtest/gtest.h>

#include "controls/inputfield/field_label.h"
#include "app/forms/tests/master_forms_fixture.h"

namespace tavrel::master_data::master_data_form_test {
namespace {

using namespace toolbar_item;
using brenvox::MsgAnswer;
using records::testing::FormValue;
using records::testing::ScriptedItem;

using MasterDataFormTest = testing::MasterFormsTest;

// The toolbar is shared by the whole application, so each step here depends on the one before: the
// streets form opens, the routes form takes the activation from it, then the two close in reverse
// order. Opening the forms another way round would change which activation or deactivation set the
// buttons being checked.
TEST_F(MasterDataFormTest, TheToolbarFollowsTheFormActivatedLast) {
  // Scelta is switched on first so that finding it off after the open proves the form turned it
  // off.
  bars.set_button_enabled(kScelta, true);
  auto streets = open("Strade");
  EXPECT_EQ(state.ActiveDataForm, streets.get());
  EXPECT_TRUE(enabled(kNew) && enabled(kSalva) && enabled(kCut) && enabled(kRicerca));
  EXPECT_FALSE(enabled(kDuplica));
  EXPECT_FALSE(enabled(kScelta));

  // The routes form leaves Duplica as the streets form's deactivation left it.
  bars.set_button_tooltip(kDuplica, "altro");
  // The tooltip was just overwritten with another text, so reading the standard one afterwards
  // shows that the change of active form wrote it again, and not that it had merely stayed.
  auto routes = open("Giri");
  EXPECT_EQ(state.ActiveDataForm, routes.get());
  EXPECT_TRUE(enabled(kNew) && enabled(kRicerca));
  EXPECT_FALSE(enabled(kDuplica));
  EXPECT_EQ(bars.buttons[kDuplica].tooltip, "Duplica il record corrente");

  // Closing the active form activates the streets form again.
  app.unload(*routes);
  // The activation of the streets form is looked at once the pending events have run; the same
  // holds for the toolbar after the last close below.
  app.run_until_idle();
  EXPECT_EQ(state.ActiveDataForm, streets.get());
  EXPECT_FALSE(enabled(kScelta));
  EXPECT_TRUE(enabled(kNew));
  app.unload(*streets);
  app.run_until_idle();
  // With no data form left the states turn round: Scelta comes back on and the record buttons go
  // off.
  EXPECT_TRUE(enabled(kScelta));
  EXPECT_FALSE(enabled(kNew) || enabled(kSalva) || enabled(kCut) || enabled(kRicerca) || enabled(kDuplica));

  // The banks form's load turns Duplica off too.
  bars.set_button_enabled(kDuplica, true);
  // Made and loaded by hand instead of through open, to check the toolbar straight after the load.
  // Both earlier forms are closed by now, so no deactivation of theirs can be what turned Duplica
  // off.
  auto banks = state.data_form_makers.at("Banche")(app, state);
  app.load(*banks);
  EXPECT_FALSE(enabled(kDuplica));
  EXPECT_TRUE(enabled(kNew));
}

TEST_F(MasterDataFormTest, TheFocusedFieldsHelpLineGoesToTheStatusBar) {
  auto streets = open("Strade");
  driver.click(streets->Fendrix1(4));
  EXPECT_EQ(bars.help_line, "S=Si N=No P=Parzialmente");
  driver.click(streets->Fendrix1(1));
  // A field without a help text empties the line; otherwise the text of field 4 would still stand
  // there.
  EXPECT_EQ(bars.help_line, "");
  auto items = open("Voci");
  driver.click(items->Fendrix1(20));
  EXPECT_EQ(bars.help_line, "Codice IVA");
}

// For a form that deletes, Cut first counts the rows that use the code, then asks, then sends the
// delete. With 41 typed on Strade the count on ana__ute gives 0, the question names 41, and the
// delete on ana__str comes last.
TEST_F(MasterDataFormTest, CutDeletesByCodeOnlyWhereTheFormDoes) {
  struct Case {
    const char* form;
    const char* in_use;    // the count of the rows that use the code, which finds none
    const char* question;  // nullptr: Cut does nothing
    const char* statement;
  };
  const Case cases[] = {
      {"Strade", "select count(*) from ana__ute where ut_sito = 41;", "Confermi cancellazione strada codice = 41 ?",
       "delete ana__str where stcodic = 41;"},
      {"Voci", "select count(*) from mov__bol where blcodvo = 41;",
       "Confermi cancellazione voce di bolletta  codice = 41 ?", "delete codvo where codice = 41;"},
      {"Periodi", "select count(*) from testboll where bl_mese = 41;", "Confermi cancellazione periodo codice = 41 ?",
       "delete perio where codice = 41;"},
      {"Iva", nullptr, nullptr, nullptr},
      {"Comuni", nullptr, nullptr, nullptr},
      {"Giri", nullptr, nullptr, nullptr},
      {"Banche", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    if (c.in_use) api.select(c.in_use, {{ScriptedItem::integer(0)}}, 1);
    auto form = open(c.form);
    driver.type_into(form->Fendrix1(0), "41");
    driver.press(brenvox::forms::vk::kTab);
    // Drops what opening the form and leaving the code field may have sent, so that the first
    // statement recorded is the one Cut sends.
    api.executed.clear();
    // The answer has to be queued before SubCut, which asks its question and finishes within the
    // call.
    if (c.question) expect_box(c.question, MsgAnswer::ok);
    form->SubCut();
    EXPECT_EQ(driver.boxes.pending(), 0u);
    if (c.statement) {
      ASSERT_FALSE(api.executed.empty());
      EXPECT_EQ(api.executed.front(), c.in_use);
      EXPECT_EQ(api.executed.back(), c.statement);
      EXPECT_EQ(form->Fendrix1(0).input(), "41");  // the form stays as it was
    } else {
      EXPECT_TRUE(api.executed.empty());
    }
    app.unload(*form);
    app.run_until_idle();
  }
}

TEST_F(MasterDataFormTest, CutOnAnEmptyCodeAsksNothingAndSendsNothing) {
  auto streets = open("Strade");
  api.sent.clear();
  streets->SubCut();
  EXPECT_TRUE(api.sent.empty());
}

// The two forms end a pick at different events: the VAT form when it closes, even while another
// form is active, and the bill items form when it loses the activation. LookupMode is set by hand
// to stand for a pick under way.
TEST_F(MasterDataFormTest, VatCodesClosingAndBillItemsLosingTheActivationEndAPick) {
  auto vat = open("Iva");
  state.LookupMode = 1;
  auto streets = open("Strade");  // the VAT form is deactivated: the pick stays
  EXPECT_EQ(state.LookupMode, 1);
  app.unload(*vat);
  app.run_until_idle();
  EXPECT_EQ(state.LookupMode, 0);

  auto items = open("Voci");
  state.LookupMode = 1;
  app.unload(*streets);  // the items form stays active
  app.run_until_idle();
  EXPECT_EQ(state.LookupMode, 1);
  auto routes = open("Giri");
  EXPECT_EQ(state.LookupMode, 0);
  // Set again with the routes form active: neither its closing nor the return of the activation to
  // the items form ends the pick.
  state.LookupMode = 1;
  app.unload(*routes);
  app.run_until_idle();
  EXPECT_EQ(state.LookupMode, 1);
}

// The proposal is the largest code in the table plus one, after which the focus moves on to the
// next field: on Strade 41 gives 42 and field 1 is focused. On Comuni the code is a text column in
// field 1, so "63" gives the text "64" and field 2 is focused.
TEST_F(MasterDataFormTest, DoubleClickingTheEmptyCodeFieldProposesTheNextCode) {
  struct Case {
    const char* form;
    int clicked;
    const char* select;  // nullptr: nothing is sent
    ScriptedItem largest;
    FormValue proposed;
    // Read only when a select is expected; -1 fills the rows that propose nothing.
    int focus_after;
  };
  const Case cases[] = {
      {"Strade", 0, " select max(ANA__STR.STCODIC) from ANA__STR;", ScriptedItem::integer(41), FormValue::real(42), 1},
      {"Voci", 0, " select max(CODVO.CODICE) from CODVO;", ScriptedItem::integer(60), FormValue::real(61), 1},
      {"Periodi", 0, " select max(PERIO.CODICE) from PERIO;", ScriptedItem::integer(92), FormValue::real(93), 1},
      {"Giri", 0, " select max(GIRI.CODICE) from GIRI;", ScriptedItem::integer(3), FormValue::real(4), 1},
      {"Banche", 0, " select max(BANCHE.CODICE) from BANCHE;", ScriptedItem::integer(5), FormValue::real(6), 1},
      {"Comuni", 1, " select max(ANA__COM.COCODIC) from ANA__COM;", ScriptedItem::text("63"), FormValue::text("64"), 2},
      {"Strade", 1, nullptr, {}, {}, -1},
      {"Comuni", 0, nullptr, {}, {}, -1},
      {"Iva", 0, nullptr, {}, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " field " + std::to_string(c.clicked));
    auto form = open(c.form);
    if (c.select) {
      api.select(c.select, {{c.largest}}, 1);
      // A text column's largest number is asked of the engine as well.
      api.select(" select max(integer(ANA__COM.COCODIC)) from ANA__COM;", {{ScriptedItem::integer(63)}}, 1);
    }
    api.sent.clear();
    driver.double_click(form->Fendrix1(c.clicked));
    if (!c.select) {
      EXPECT_TRUE(api.sent.empty());
    } else {
      ASSERT_FALSE(api.sent.empty());
      EXPECT_EQ(api.sent.front(), c.select);
      EXPECT_EQ(form->Fendrix1(c.clicked).valore(), c.proposed);
      EXPECT_EQ(form->focused(), &form->Fendrix1(c.focus_after));
      // A field that holds a code is left alone.
      api.sent.clear();
      driver.double_click(form->Fendrix1(c.clicked));
      EXPECT_TRUE(api.sent.empty());
    }
    app.unload(*form);
    app.run_until_idle();
  }
}

// The streets form looks up a municipality code when the field is left, quoted as text so that the
// leading zero of 017151 survives. The VAT form sends nothing for its field 7, though it is typed
// and left the same way.
TEST_F(MasterDataFormTest, OnlyFormsWithALookupHandlerDecodeATypedCode) {
  auto streets = open("Strade");
  api.executed.clear();
  driver.type_into(streets->Fendrix1(2), "017151");
  driver.press(brenvox::forms::vk::kTab);
  ASSERT_FALSE(api.executed.empty());
  EXPECT_EQ(api.executed.front(),
            "Select ANA__COM.CODESCR,ana__com.co__cap from ANA__COM where ANA__COM.COCODIC = '017151' for extract;");

  auto vat = open("Iva");
  api.executed.clear();
  driver.type_into(vat->Fendrix1(7), "10");
  driver.press(brenvox::forms::vk::kTab);
  EXPECT_TRUE(api.executed.empty());
}

// The accepted values belong to the single field, not to the letter: Comuni refuses X in field 6
// and takes it in field 8, and Causali takes P in field 5 but refuses it in field 7.
TEST_F(MasterDataFormTest, CodedLetterAndNumberFieldsTakeOnlyTheirValues) {
  struct Case {
    const char* form;
    int field;
    const char* typed;
    bool accepted;
  };
  const Case cases[] = {
      {"Strade", 4, "X", false},  {"Strade", 4, "P", true},   {"Iva", 3, "A", false},    {"Iva", 3, "I", true},
      {"Iva", 4, "0", false},     {"Iva", 4, "9", true},      {"Iva", 6, "X", false},    {"Iva", 6, "T", true},
      {"Comuni", 6, "X", false},  {"Comuni", 6, "N", true},   {"Comuni", 8, "X", true},  {"Voci", 11, "Z", false},
      {"Voci", 11, "%", true},    {"Voci", 19, "B", false},   {"Voci", 19, "D", true},   {"Voci", 2, "X", false},
      {"Voci", 2, "B", true},     {"Voci", 12, "X", false},   {"Voci", 21, "N", true},   {"Periodi", 6, "B", false},
      {"Periodi", 6, "C", true},
      {"Causali", 2, "+", true},  {"Causali", 2, "X", false}, {"Causali", 3, "=", true},  {"Causali", 3, "B", false},
      {"Causali", 4, "-", true},  {"Causali", 6, "=", true},  {"Causali", 6, "S", false}, {"Causali", 5, "P", true},
      {"Causali", 5, "+", false}, {"Causali", 7, "R", true},  {"Causali", 7, "P", false}, {"ConCau", 4, "N", true},
      {"ConCau", 5, "X", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " field " + std::to_string(c.field) + " " + c.typed);
    auto form = open(c.form);
    driver.type_into(form->Fendrix1(c.field), c.typed);
    // Queued just before Tab, because the value is checked when the field is left.
    if (!c.accepted) expect_box("Valore non accettabile: " + brenvox::fendrix::field_label(form->Fendrix1(c.field)));
    driver.press(brenvox::forms::vk::kTab);
    EXPECT_EQ(driver.boxes.pending(), 0u);
    // Covers both outcomes: a refused value keeps the focus on its field, an accepted one lets Tab
    // move away. On Strade field 4, X stays and P leaves.
    EXPECT_EQ(form->focused() == &form->Fendrix1(c.field), !c.accepted);
    app.unload(*form);
    app.run_until_idle();
  }
}

}  // namespace
}  // namespace tavrel::master_data::master_data_form_test
