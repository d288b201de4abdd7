// The customer form's delete command on the recording double: each row
// deletion's question and statement, Cancel, a refused statement, which
// grid wins, and the customer's deletion behind the hidden keyword.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/customers/customer_deletions.h"
#include "app/customers/customer_grids.h"
#include "app/customers/tests/customer_grids_fixture.h"
#include "app/records/record_messages.h"
#include "controls/common/form_value.h"

namespace tavrel::customers {
namespace {

using brenvox::MsgAnswer;
using brenvox::MsgButtons;
using brenvox::controls::FormValue;
using brenvox::corvinde::testing::ScriptedProgram;
using records::testing::Texts;
using testing::CustomerGridsTest;
using testing::kTestKeyword;

constexpr const char* kNothingFound = "Nessun elemento trovato per la selezione richiesta";

// One deletion of a grid row. The cells fill the grid's row from its first column, so the empty
// ones ahead of an id matter: a bill's id is read from the eleventh cell. The question keeps the
// id as the grid shows it, 1.234, while the statement needs 1234.
struct RowCase {
  int grid;
  std::vector<std::string> cells;
  const char* question;
  const char* statement;
};

// Ids shown with a thousands separator go in as plain numbers; the serial
// is typed text and goes in quoted.
const RowCase kRowCases[] = {
    {kBillsGrid, {"1", "2026", "17", "A", "", "", "", "", "", "", "1.234"},
     "Confermi cancellazione bolletta id = 1.234 e tutti i movimenti collegati", "CancBoll( 1234);"},
    {kReadingsGrid, {"05/03/2026", "310", "AB'12"}, "Confermi cancellazione lettura del 05/03/2026?",
     "delete mov__let where ltmatri='AB''12' and ltdata='05032026';"},
    {kNotesGrid, {"", "Cane in giardino", "2.001"}, "Confermi cancellazione nota Cane in giardino?",
     "delete ute__not where notId= 2001;"},
    {kItemsGrid, {"", "", "", "", "", "", "", "", "1.500"}, "Confermi cancellazione voce aggiunta Progressivo 1.500?",
     "begin work; delete mov__ror where mridpro= 1500; update testboll set blnumes=0 where blnumes= 1500; commit work;"},
    {kEventsGrid, {"", "", "", "12"}, "Confermi cancellazione Evento Progressivo 12?",
     "delete mov__int where intidpro= 12;"},
};

// Each test queues the operator's answers and the expected boxes first, then calls SubCut, and
// last compares the programs sent with the exact statements.
class CustomerDeletionsTest : public CustomerGridsTest {
 protected:
  void SetUp() override {
    CustomerGridsTest::SetUp();
    // The customer shown: position 100, 42 its id.
    form->Fendrix1(0).set_valore(FormValue::real(100));
    // Fields 5 and 6 are the two validity dates that customer_question() spells out, and the 42 of
    // field 27 is what ends up in CancUte(42).
    form->Fendrix1(5).set_valore(*brenvox::controls::date_from_display_text("01/01/2020"));
    form->Fendrix1(6).set_valore(*brenvox::controls::date_from_display_text("31/12/2099"));
    form->Fendrix1(27).set_valore(FormValue::real(42));
  }
  void expect_wrong_keyword() {
    brenvox::forms::ExpectedBox box;
    box.text = records::kWrongKeyword;
    box.buttons = brenvox::MsgButtons::ok;
    driver.boxes.expect(std::move(box));
  }
  // Queued before SubCut runs. Where a second box follows, as after a refused statement, it is
  // queued after this one.
  void expect_question(std::string text, MsgAnswer answer) {
    brenvox::forms::ExpectedBox box;
    box.text = std::move(text);
    box.answer = answer;
    box.buttons = MsgButtons::ok_cancel;
    driver.boxes.expect(std::move(box));
  }
  // The re-read is recognised by its opening words, capitals included. It stands for the current
  // deletion only if earlier programs were forgotten first, which select() does.
  bool reread() const {
    for (const std::string& text : programs())
      if (text.starts_with("Select All ")) return true;
    return false;
  }
  // The selected row of grid g, the grid shown alone.
  void select(const RowCase& c) {
    fill(c.grid, {c.cells});
    state.SelectedRow = 1;
    forget_programs();
  }
  // \xE0 is the accented a as a single byte. The space after it ends the escape; a following
  // letter d would be read as another hex digit.
  std::string customer_question() const {
    return "Confermi cancellazione utente Posizione = 100, validit\xE0 dal 01/01/2020 al 31/12/2099 e tutti i "
           "movimenti collegati";
  }
};

TEST_F(CustomerDeletionsTest, EachRowDeletionAsksRunsItsStatementAndReadsTheCustomerAgain) {
  for (const RowCase& c : kRowCases) {
    select(c);
    expect_question(c.question, MsgAnswer::ok);
    expect_box(kNothingFound);  // the double answers the re-read with no row
    form->SubCut();
    // Stops the test here, since front() on an empty list is undefined.
    ASSERT_FALSE(programs().empty()) << c.question;
    // The deletion has to come first, with the re-read after it.
    EXPECT_EQ(programs().front(), c.statement);
    EXPECT_TRUE(reread()) << c.question;
    // Each pass shows two boxes, the question and then the empty re-read's message, so the
    // question is the last but one. Buttons count from 0: 1 is Cancel, the second of OK and
    // Cancel.
    EXPECT_EQ(driver.boxes.shown.at(driver.boxes.shown.size() - 2).default_button, 1) << "Cancel is the default";
  }
}

TEST_F(CustomerDeletionsTest, CancelSendsNothing) {
  for (const RowCase& c : kRowCases) {
    select(c);
    expect_question(c.question, MsgAnswer::cancel);
    form->SubCut();
    // Not even the re-read is sent after Cancel.
    EXPECT_TRUE(programs().empty()) << c.question;
  }
}

TEST_F(CustomerDeletionsTest, ARefusedDeletionIsShownAndTheFormStaysAsItWas) {
  const RowCase& bill = kRowCases[0];
  select(bill);
  ScriptedProgram failing;
  failing.fails = true;
  // The failure is tied to the exact text of the statement, so a differently written deletion
  // would not be refused.
  api.on(bill.statement, failing);
  expect_question(bill.question, MsgAnswer::ok);
  expect_box("-1\"API\"@client, line 1: Divide by zero");
  form->SubCut();
  EXPECT_FALSE(reread());
  // The row is still in the grid, its id as displayed.
  EXPECT_EQ(grid(kBillsGrid).cell(1, bills_column::kBillId), "1.234");
}

TEST_F(CustomerDeletionsTest, TheFirstVisibleGridWinsWhicheverWasClickedLast) {
  fill(kNotesGrid, {{"", "nota", "7"}});
  fill(kBillsGrid, {{"", "", "", "", "", "", "", "", "", "", "5"}, {"", "", "", "", "", "", "", "", "", "", "6"}});
  // Filling the bills left that grid shown alone, so the notes are made visible again for both to
  // compete.
  grid(kNotesGrid).set_visible(true);
  click(kNotesGrid, 1, 1);
  // Row 2 holds id 6 and row 1 holds id 5, so the question also proves which bill row is taken.
  grid(kBillsGrid).set_row(2);
  forget_programs();
  expect_question("Confermi cancellazione bolletta id = 6 e tutti i movimenti collegati", MsgAnswer::cancel);
  form->SubCut();
}

// Bills without a selected row, and two grids that have no row deletion even with row 1 selected,
// all fall through to the customer's deletion.
TEST_F(CustomerDeletionsTest, WithoutARowOrARowGridTheKeywordIsAskedHidden) {
  struct {
    int grid;
    std::int32_t selected_row;
  } cases[] = {{kBillsGrid, 0}, {kConsumptionGrid, 1}, {kMetersGrid, 1}};
  for (const auto& c : cases) {
    // Eleven cells reach the bill id's column, so a missing id cannot be why the bills case asks
    // for the keyword.
    fill(c.grid, {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}});
    state.SelectedRow = c.selected_row;
    forget_programs();
    driver.input.answers.push_back("wrong");
    expect_wrong_keyword();
    form->SubCut();
    ASSERT_FALSE(driver.input.asked.empty());
    EXPECT_EQ(driver.input.asked.back().prompt, kKeywordPrompt);
    EXPECT_TRUE(driver.input.asked.back().hide_typing);
    EXPECT_TRUE(programs().empty()) << "a wrong keyword ends, saying so, without a statement";
  }
}

TEST_F(CustomerDeletionsTest, TheKeywordAndOkDeleteTheCustomerAndClearTheForm) {
  state.SelectedRow = 0;
  // Cancel on the input box (nothing said), a keyword of another case (said
  // to be wrong), then Cancel on the question.
  for (const char* typed : {"", "ABC123DEF456"}) {
    driver.input.answers.push_back(typed);
    if (*typed) expect_wrong_keyword();
    form->SubCut();
  }
  driver.input.answers.push_back(kTestKeyword);
  expect_question(customer_question(), MsgAnswer::cancel);
  form->SubCut();
  // Checked once for all three attempts, as nothing clears the list between them.
  EXPECT_TRUE(programs().empty());

  driver.input.answers.push_back(kTestKeyword);
  expect_question(customer_question(), MsgAnswer::ok);
  // Set to a value other than 0 so that its reset below can be seen.
  state.SelectedRowId = 3;
  form->SubCut();
  // The whole list is compared: unlike a row's deletion, this one is not followed by a re-read.
  EXPECT_EQ(programs(), Texts{"CancUte(42);"});
  // Nothing of the deleted customer is left for a later save to write back.
  EXPECT_EQ(form->Fendrix1(27).input(), "");
  EXPECT_EQ(form->Fendrix1(0).input(), "");
  EXPECT_EQ(form->record_mode(), records::record_mode::kNew);
  EXPECT_EQ(state.SelectedRowId, 0);
}

TEST_F(CustomerDeletionsTest, ARefusedCustomerDeletionLeavesTheFormAsItWas) {
  state.SelectedRow = 0;
  ScriptedProgram failing;
  failing.fails = true;
  api.on("CancUte(42);", failing);
  driver.input.answers.push_back(kTestKeyword);
  expect_question(customer_question(), MsgAnswer::ok);
  expect_box("-1\"API\"@client, line 1: Divide by zero");
  form->SubCut();
  // The id is still there, so the customer stays loaded after the refusal.
  EXPECT_EQ(form->Fendrix1(27).input(), "42");
}

TEST_F(CustomerDeletionsTest, NoCustomerLoadedNoCall) {
  state.SelectedRow = 0;
  // Only the id is emptied; the position and dates stay, and the right keyword alone must not lead
  // to a statement.
  form->Fendrix1(27).set_input("");
  driver.input.answers.push_back(kTestKeyword);
  form->SubCut();
  EXPECT_TRUE(programs().empty());
}

}  // namespace
}  // namespace tavrel::customers
