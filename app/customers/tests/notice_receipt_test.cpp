// The notice-receipt mask on the recording double: the texts a receipt
// sends when its notice stays in force and when it is resolved, the
// receipt shown afterwards, and the receipts that send nothing or stop
// before any event is written (no position, missing fields, no active
// customer, a balance not computed, a transaction that failed).
#include "app/customers/notice_receipt_mask.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/forms/testing/recording_bars.h"
#include "app/records/open_form.h"
#include "app/records/tests/detail_forms.h"
#include "app/testing/records_fixture.h"
#include "platform/forms/control.h"

namespace tavrel::customers {
namespace {

namespace field = notice_receipt_field;
using brenvox::corvinde::testing::ScriptedItem;
using brenvox::corvinde::testing::ScriptedProgram;
using records::testing::FormValue;
using records::testing::real_item;
using records::testing::Texts;

constexpr const char* kSelect =
    "Select ututent,iuteid,utflpres from ana__ute where utposiz=1234 and utdatfi='31122029' ";
constexpr const char* kBalance = "$cursor=CalcEstr(40,,'16122026',$True,,,,,,,$True);";
constexpr const char* kReceiptEngineError = "-1\"API\"@client, line 1: Divide by zero";

// The statements a receipt sends, by event code.
std::string written(int event) {
  return "Insert mov__int (IntPosiz,IntData,IntOp,IntEv) values (1234,'16122026',7," + std::to_string(event) + ");";
}
std::string removed(int event) {
  return "delete mov__int where intposiz==1234 and IntEv==" + std::to_string(event) + ";";
}
constexpr const char* kFlagCleared = "update ana__ute set utflpres='' where iuteid==40;";

std::string together(const Texts& statements) {
  std::string text = "begin work;";
  for (const std::string& s : statements) text += " " + s;
  return text + " commit work;";
}

// A summary row of CalcEstr: the balance owed is its fourth column.
std::vector<ScriptedItem> summary_row(double owed) {
  return {ScriptedItem::integer(0), ScriptedItem::integer(0), ScriptedItem::text("16/12/2026"),
          real_item(owed),          real_item(0),             ScriptedItem::integer(0),
          ScriptedItem::text(""),   ScriptedItem::integer(0), ScriptedItem::integer(0),
          ScriptedItem::integer(0), real_item(0)};
}

class NoticeReceiptTest : public records::testing::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    state.OperatorCode = 7;
    open_mask();
  }

  // A new mask with the date and every event code filled.
  void open_mask() {
    mask = app.create<NoticeReceiptMask>(state, services);
    records::OpenForm(*mask, true, "");
    app.run_until_idle();
    mask->Fendrix1(field::kOperationDate).set_valore(*FormValue::date({2026, 12, 16}));
    // Each event field holds its own code: 11 for field 2 ... 19 for field 9.
    for (int i : {field::kNotifiedEvent, field::kAwaitingPaymentEvent, field::kAwaitedNoticeEvent,
                  field::kInForceRemovedEvent, field::kResolvedEvent, field::kResolvedRemovedEvent,
                  field::kPaidFirstEvent})
      mask->Fendrix1(i).set_valore(FormValue::real(9 + i));
    forget_programs();
  }

  void customer(const char* legal_flag) {
    api.select(kSelect,
               {{ScriptedItem::text("ROSSI MARIO"), ScriptedItem::integer(40), ScriptedItem::text(legal_flag)}}, 3);
  }
  void balance(std::vector<std::vector<ScriptedItem>> rows) { api.select(kBalance, std::move(rows), 11); }

  // The barcode read into the position field, which then loses the focus.
  void read_receipt(double position = 1234) {
    mask->Fendrix1(field::kPosition).set_valore(FormValue::real(0));
    mask->Fendrix1(field::kPosition).set_focus();
    mask->Fendrix1(field::kPosition).set_valore(FormValue::real(position));
    mask->Fendrix1(field::kNotifiedEvent).set_focus();
    app.run_until_idle();
  }

  // The programs sent, without the event fields' own lookups.
  Texts sent() const {
    Texts out;
    for (const std::string& text : programs())
      if (!text.starts_with("Select Eventi.")) out.push_back(text);
    return out;
  }
  std::string label(const char* name) { return mask->get<brenvox::forms::Label>(name).caption(); }
  FormValue position() { return mask->Fendrix1(field::kPosition).valore(); }

  master_data::testing::RecordingBars bars;
  CustomerServices services{bars, {"/site", "/opt/tavrel"}, [](std::string_view) { return false; }};
  std::shared_ptr<NoticeReceiptMask> mask;
};

TEST_F(NoticeReceiptTest, TheBalanceDecidesWhichEventsAreWrittenAndWhetherTheFlagGoes) {
  const struct {
    const char* name;
    const char* legal_flag;
    std::optional<double> owed;  // none: CalcEstr gives no row
    std::vector<int> emptied;
    Texts statements;
    const char* resolved;
  } cases[] = {
      {"a debt keeps the notice in force; 6, 8 and 9 untouched", "E", 12.5, {},
       {written(11), written(12), removed(13), removed(14)}, "NO"},
      {"in force, the optional events left empty", "", 0.01,
       {field::kAwaitingPaymentEvent, field::kInForceRemovedEvent}, {written(11), removed(13)}, "NO"},
      {"nothing owed under the flag: the flag goes, then 6 and 9", "E", 0, {},
       {kFlagCleared, written(15), written(18), written(11), removed(13), removed(17)}, "SI"},
      {"resolved without the flag: no update, no 6 or 9", "", 0, {},
       {written(11), removed(13), removed(17)}, "SI"},
      {"a credit is nothing owed", "", -3.5, {}, {written(11), removed(13), removed(17)}, "SI"},
      {"no summary row is nothing owed", "E", std::nullopt, {},
       {kFlagCleared, written(15), written(18), written(11), removed(13), removed(17)}, "SI"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mask->unload();
    open_mask();
    customer(c.legal_flag);
    balance(c.owed ? std::vector<std::vector<ScriptedItem>>{summary_row(*c.owed)}
                   : std::vector<std::vector<ScriptedItem>>{});
    for (int i : c.emptied) mask->Fendrix1(i).set_valore(FormValue());
    // The mandatory field 6 is only checked, never needed in force.
    if (c.owed && *c.owed > 0) mask->Fendrix1(field::kResolvedEvent).set_valore(FormValue::real(15));
    read_receipt();
    EXPECT_EQ(sent(), (Texts{kSelect, kBalance, together(c.statements)}));
    EXPECT_EQ(label("Label1"), "1234 ROSSI MARIO");
    EXPECT_EQ(label("Label2"), c.resolved);
    EXPECT_EQ(position(), FormValue::real(0));
  }
}

TEST_F(NoticeReceiptTest, ReceiptsThatWriteNothing) {
  // Tabbing through the fields with no position sends nothing.
  mask->Fendrix1(field::kPosition).set_focus();
  for (int i = field::kNotifiedEvent; i <= field::kInForceRemovedEvent; ++i) mask->Fendrix1(i).set_focus();
  app.run_until_idle();
  EXPECT_EQ(sent(), Texts{});

  // A missing date or mandatory event asks for it and keeps the position.
  mask->Fendrix1(field::kOperationDate).set_valore(FormValue());
  expect_box("E' obbligatorio riempire il campo data operazione");
  read_receipt();
  mask->Fendrix1(field::kOperationDate).set_valore(*FormValue::date({2026, 12, 16}));
  mask->Fendrix1(field::kAwaitedNoticeEvent).set_valore(FormValue());
  expect_box("E' obbligatorio riempire il campo Primo codice evento da Cancellare");
  read_receipt();
  EXPECT_EQ(sent(), Texts{});
  EXPECT_EQ(position(), FormValue::real(1234));

  // A position of no active customer.
  mask->Fendrix1(field::kAwaitedNoticeEvent).set_valore(FormValue::real(13));
  api.select(kSelect, {}, 3);
  read_receipt();
  EXPECT_EQ(sent(), Texts{kSelect});
  EXPECT_EQ(label("Label1"), "1234 Codice cliente inesistente");
  EXPECT_EQ(position(), FormValue::real(0));
}

// A balance that was not computed clears no flag; a failed transaction
// leaves the position for another attempt and the last result as it was.
TEST_F(NoticeReceiptTest, FailuresWriteNothingAndKeepThePosition) {
  customer("E");
  ScriptedProgram failing;
  failing.fails = true;
  api.on(kBalance, failing);
  expect_box(kReceiptEngineError);
  read_receipt();
  EXPECT_EQ(sent(), (Texts{kSelect, kBalance}));

  forget_programs();
  balance({summary_row(0), summary_row(5)});
  expect_box("Il saldo del cliente non \xE8 stato calcolato: la ricevuta non \xE8 stata registrata.");
  read_receipt();
  EXPECT_EQ(sent(), (Texts{kSelect, kBalance}));

  forget_programs();
  balance({summary_row(0)});
  api.on(together({kFlagCleared, written(15), written(18), written(11), removed(13), removed(17)}), failing);
  expect_box(kReceiptEngineError);
  read_receipt();
  EXPECT_EQ(sent().size(), 3u);
  EXPECT_EQ(label("Label2"), "");
  EXPECT_EQ(position(), FormValue::real(1234));
}

TEST_F(NoticeReceiptTest, ActivationShowsTheOperatorAndADisabledPrintKey) {
  EXPECT_EQ(mask->Fendrix1(field::kOperator).valore(), FormValue::real(7));
  EXPECT_FALSE(mask->Fendrix1(field::kOperator).enabled());
  const auto& print = bars.buttons[tavrel::master_data::toolbar_item::kPrint];
  EXPECT_TRUE(print.visible);
  EXPECT_FALSE(print.enabled);
  EXPECT_EQ(print.image, 26);
}

}  // namespace
}  // namespace tavrel::customers
