// The arrears-interest mask on the recording double: the texts of each
// route for the customer open on the customer form (the period taken after
// the customer's last interest invoice, the limit of the range, no
// arrears, postal charge and rule left blank or given, a period outside
// the range), the refusals of missing fields, and a failed bill run that
// leaves the mask open with nothing posted.
#include "app/customers/arrears_interest_mask.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/customers/customer_indexes.h"
#include "app/customers/customer_toolbar.h"
#include "app/customers/tests/customer_commands_fixture.h"
#include "app/records/save_record.h"

namespace tavrel::customers {
namespace {

using records::testing::ScriptedItem;
using testing::FormValue;
using testing::Texts;
using tavrel::master_data::toolbar_item::kPrint;

// The company's interest periods are 90 to 92; customer id 40.
constexpr const char* kLastPeriodQuery =
    "select max (bl_mese)  from testboll where bl_anno==2026 and bl_mese>=90 and bl_mese <=92and blidute==40;";
constexpr const char* kNotFound = "Nessun elemento trovato per la selezione richiesta";
constexpr const char* kArrearsEngineError = "-1\"API\"@client, line 1: Divide by zero";

std::string arrears_call(int period, const std::string& rule = "") {
  return "CalcMora(" + std::to_string(period) + ",2026,'01011991',,'01032001',0,40," + rule + ");";
}
std::string waiting_rows_query(int period) {
  return "select * from mov__ror where morper=" + std::to_string(period) + " and morann =2026 and morute==40;";
}
std::string bill_run(int period) {
  return "Ciclo(7,-40," + std::to_string(period) + ",2026,'B','op1','16122026',0,,$false,3,);";
}

class ArrearsInterestTest : public testing::CustomerCommandsTest {
 protected:
  void SetUp() override {
    CustomerCommandsTest::SetUp();
    add_customer_form_makers(state, services);
    state.CompanyRecord.cod01 = 90;
    state.CompanyRecord.cod02 = 92;
    state.CompanyRecord.alfa04 = "B";
    state.OperatorCode = 7;
    // The customer's re-read finds no row on the double, whatever the run read before it.
    load_customer();
    expect_box(kNotFound);
    records::RefreshRecord(*form);
    for (const std::string& text : programs())
      if (text.starts_with("Select All ANA__UTE.")) api.select(text, {}, 1);
    forget_programs();
  }

  // The customer, loaded again after a run's re-read cleared it.
  void load_customer() {
    state.RecordMode = records::record_mode::kLoaded;
    set_code(10020);
    form->Fendrix1(customer_field::kCustomerId).set_valore(FormValue::real(40));
    form->Fendrix1(customer_field::kValidFrom).set_valore(*FormValue::date({2001, 3, 1}));
  }
  ArrearsInterestMask& open_mask() {
    load_customer();
    run_customer_command(*form, "FatInte");
    app.run_until_idle();
    auto* mask = dynamic_cast<ArrearsInterestMask*>(app.find_form("MaskFint"));
    EXPECT_NE(mask, nullptr);
    forget_programs();
    return *mask;
  }
  // The customer's last interest period of the year: none when 0.
  void last_period(int period) {
    api.select(kLastPeriodQuery, period > 0 ? std::vector<std::vector<ScriptedItem>>{{ScriptedItem::integer(period)}}
                                            : std::vector<std::vector<ScriptedItem>>{},
               1);
  }
  // The rows the arrears procedure left waiting for the period.
  void waiting_rows(int period, int rows) {
    api.select(waiting_rows_query(period), std::vector<std::vector<ScriptedItem>>(rows, {ScriptedItem::integer(40)}),
               1);
  }
  void run(ArrearsInterestMask& mask) {
    mask.SubPrint();
    app.run_until_idle();
  }
  // The texts of the run, up to the customer's re-read.
  Texts run_texts() const {
    Texts out;
    for (const std::string& text : programs()) {
      if (text.starts_with("select max") || text.starts_with("CalcMora") || text.starts_with("select * from mov__ror") ||
          text.starts_with("begin work") || text.starts_with("Ciclo") || text.starts_with("insert"))
        out.push_back(text);
    }
    return out;
  }
  bool closed() const { return app.find_form("MaskFint") == nullptr; }
};

TEST_F(ArrearsInterestTest, OpensWithItsPresetsAsTheCallerForm) {
  ArrearsInterestMask& mask = open_mask();
  EXPECT_EQ(state.CallerForm, &mask);
  EXPECT_EQ(mask.caption(), "Elaborazione interessi di mora  e generazione fattura ");
  EXPECT_EQ(bars.buttons.at(kPrint).image, 26);
  EXPECT_EQ(bars.buttons.at(kPrint).tooltip, "Avvia l'elaborazione/generazione interessi di mora");
  EXPECT_EQ(control.Tipo, 1);
  EXPECT_EQ(mask.Fendrix1(0).input(), "90");
  EXPECT_EQ(mask.Fendrix1(1).input(), "2026");
  EXPECT_EQ(mask.Fendrix1(2).input(), "01011991");
  EXPECT_EQ(mask.Fendrix1(4).input(), "B");
  EXPECT_EQ(run_texts(), Texts{}) << "opening sends nothing of the run";
}

TEST_F(ArrearsInterestTest, TextsOfEachRoute) {
  const struct {
    const char* name;
    int chosen_period;   // the period field
    int last;            // the customer's last interest period, 0 for none
    int waiting;         // rows the arrears procedure left
    double postal_item;  // 0 leaves it blank
    double rule;         // 0 leaves it blank
    Texts texts;
    std::optional<std::string> message;
  } cases[] = {
      {"first interest invoice of the year", 90, 0, 1, 0, 0,
       {kLastPeriodQuery, arrears_call(90), waiting_rows_query(90), bill_run(90)}, std::nullopt},
      {"after two interest invoices, with a postal charge and a rule", 90, 91, 1, 5, 12,
       {kLastPeriodQuery, arrears_call(92, "12"), waiting_rows_query(92),
        "begin work; insert mov__ror (morute,morper,morann,morcod,morimp,moriva,mortip,morqta) values "
        "(40,92,2026,5,1.500000,22,'M',1); " + bill_run(92) + " commit work;"},
       std::nullopt},
      {"a period typed inside the range takes the next free one", 92, 90, 1, 0, 0,
       {kLastPeriodQuery, arrears_call(91), waiting_rows_query(91), bill_run(91)}, std::nullopt},
      {"every interest period used", 90, 92, 0, 5, 0, {kLastPeriodQuery},
       "Raggiunto il limite massimo periodi:Impossibile generare la mora e la fattura degli interessi"},
      {"no arrears: no postal charge, no bill run", 90, 0, 0, 5, 0,
       {kLastPeriodQuery, arrears_call(90), waiting_rows_query(90)}, "Nessuna mora generata"},
      {"next ordinary period: the arrears call only", 12, 0, 0, 5, 3, {arrears_call(12, "3")}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ArrearsInterestMask& mask = open_mask();
    mask.Fendrix1(0).set_valore(FormValue::real(c.chosen_period));
    if (c.postal_item > 0) {
      mask.Fendrix1(6).set_valore(FormValue::real(c.postal_item));
      mask.Fendrix1(7).set_valore(FormValue::real(22));
      mask.Fendrix1(8).set_valore(FormValue::real(1.5));
    }
    if (c.rule > 0) mask.Fendrix1(9).set_valore(FormValue::real(c.rule));
    last_period(c.last);
    waiting_rows(c.last == 0 ? 90 : c.last + 1, c.waiting);
    if (c.message) expect_box(*c.message);
    if (c.last != 92) expect_box(kNotFound);
    run(mask);
    EXPECT_EQ(run_texts(), c.texts);
    EXPECT_TRUE(closed());
    EXPECT_EQ(control.Tipo, 0);
    EXPECT_EQ(state.CallerForm, nullptr);
  }
}

TEST_F(ArrearsInterestTest, MissingFieldsRefuseTheRun) {
  const struct {
    int field;
    const char* help;
  } cases[] = {
      {1, "Anno di emissione della fattura"},
      {2, "Data entro la quale rientra la scadenza della prima fattura da considerare"},
      {0, "Lasciare quello proposto in automatico per generare la fattura interessi oppure indicare il periiodo in "
          "cui far ricadere la mora"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.help);
    ArrearsInterestMask& mask = open_mask();
    mask.Fendrix1(c.field).set_valore(FormValue{});
    expect_box(std::string("E' obbligatorio riempire il campo ") + c.help);
    run(mask);
    EXPECT_EQ(programs(), Texts{});
    EXPECT_FALSE(closed());
    mask.unload();
    app.run_until_idle();
  }
}

// The postal charge goes in with the bill run or not at all; the mask stays
// open and the customer is not read again.
TEST_F(ArrearsInterestTest, AFailedBillRunStopsTheInvoicing) {
  ArrearsInterestMask& mask = open_mask();
  mask.Fendrix1(6).set_valore(FormValue::real(5));
  mask.Fendrix1(7).set_valore(FormValue::real(22));
  mask.Fendrix1(8).set_valore(FormValue::real(1.5));
  waiting_rows(90, 1);
  brenvox::corvinde::testing::ScriptedProgram refused;
  refused.fails = true;
  api.on("begin work; insert mov__ror (morute,morper,morann,morcod,morimp,moriva,mortip,morqta) values "
         "(40,90,2026,5,1.500000,22,'M',1); " + bill_run(90) + " commit work;",
         refused);
  expect_box(kArrearsEngineError);
  run(mask);
  EXPECT_EQ(programs().back().substr(0, 10), "begin work");
  EXPECT_FALSE(closed());
}

// A failed arrears computation sends nothing after it.
TEST_F(ArrearsInterestTest, AFailedArrearsCallStopsTheRun) {
  const struct {
    int period;
    Texts texts;
  } cases[] = {
      {90, {kLastPeriodQuery, arrears_call(90)}},
      {12, {arrears_call(12)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.period);
    ArrearsInterestMask& mask = open_mask();
    mask.Fendrix1(0).set_valore(FormValue::real(c.period));
    brenvox::corvinde::testing::ScriptedProgram refused;
    refused.fails = true;
    api.on(arrears_call(c.period), refused);
    expect_box(kArrearsEngineError);
    run(mask);
    EXPECT_EQ(programs(), c.texts);
    EXPECT_FALSE(closed());
    mask.unload();
    app.run_until_idle();
  }
}

}  // namespace
}  // namespace tavrel::customers
