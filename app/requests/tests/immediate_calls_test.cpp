// The stored procedures' calls of the jobs run at once, built from the
// mask's values: every code's text, the arguments that come and go (the
// municipality, the collection reasons, the recalculation date), the
// lists' ticks, typed quotes doubled and texts that are no numbers.
#include "app/requests/immediate_calls.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "controls/common/form_value.h"

namespace tavrel::requests {
namespace {

using brenvox::controls::FormValue;

// Field texts by index; a text that reads as a number is the field's value
// as well.
MaskEntries entries_with(std::initializer_list<std::pair<int, const char*>> inputs) {
  // Input and text get the same string. The value is set only for a number other than 0, so "A"
  // and "0" both leave it empty, and a date text such as "01032026" gets a plain number, not a
  // date.
  MaskEntries entries;
  for (const auto& [field, text] : inputs) {
    FieldEntry& entry = entries.fields[std::size_t(field)];
    entry.input = entry.text = text;
    const double number = brenvox::controls::leading_number(text);
    if (number != 0) entry.valore = FormValue::real(number);
  }
  return entries;
}

// Operator 4, user op1, no mail address and a fixed day, which come back in the expected calls as
// 4, 'op1' and '16122026'.
RunContext context_of(int code) { return {code, 4, "op1", "", "16122026"}; }

struct Case {
  const char* what;
  MaskEntries entries;
  int code;
  std::string call;
};

// Each case runs under its own description, so a mismatch names the case. Without a second
// argument the open customer's values are empty.
void expect_calls(const std::vector<Case>& cases, const OpenCustomerValues& customer = {}) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(immediate_call(c.entries, context_of(c.code), customer), c.call);
  }
}

// Works on its own copy, so one set of typed values can serve several cases with different ticks.
MaskEntries with_list2(MaskEntries entries, std::vector<bool> ticked) {
  entries.list2_ticked = std::move(ticked);
  return entries;
}

TEST(ImmediateCalls, BilledPaymentsAndAccrualSummaries) {
  // Fields 0 to 3 come first in the call and field 7 follows the dates. The number before the
  // dates is the position of the ticked List2 entry: the third tick gives 2, no tick gives 0.
  const MaskEntries typed = entries_with(
      {{0, "3"}, {1, "2026"}, {2, "1"}, {3, "15"}, {5, "P"}, {7, "A"}, {12, "01012026"}, {13, "31122026"}});
  MaskEntries in_town = typed;
  // Only the input is set, without text or value, and that alone must bring the extra argument.
  // Three spaces, below, must not.
  in_town.fields[6].input = "H501";
  const MaskEntries blank_town = entries_with({{6, "   "}});
  expect_calls({
      {"billed, without municipality: ten arguments, the sixth empty", typed, 0,
       "Richiesta(3,2026,1,15,'P',,0,'01012026','31122026','A');"},
      {"billed, with a municipality: eleven", in_town, 0,
       "Richiesta(3,2026,1,15,'P',,0,'01012026','31122026','A','H501');"},
      {"payments: no empty sixth argument", typed, 1, "Ricincas(3,2026,1,15,'P',0,'01012026','31122026','A');"},
      {"payments with a municipality", in_town, 1, "Ricincas(3,2026,1,15,'P',0,'01012026','31122026','A','H501');"},
      {"accrual", in_town, 2, "Ricext(3,2026,1,15,'P',,0,'01012026','31122026','A','H501');"},
      {"the ticked kind of amounts", with_list2(typed, {false, false, true, false}), 0,
       "Richiesta(3,2026,1,15,'P',,2,'01012026','31122026','A');"},
      {"nothing filled; a blank municipality is none", blank_town, 0, "Richiesta(,,,,'',,0,'','','');"},
  });
}

TEST(ImmediateCalls, TypedTextsAreQuotedAndNumbersChecked) {
  // Field 6 goes out inside quotes with its own quote doubled, so the text cannot end the argument
  // early. A numeric argument must be a number as a whole: "3);x" gives an empty argument rather
  // than 3, while "20,5" is written with a point.
  expect_calls({
      {"a quote in the letters is doubled", entries_with({{7, "D'A"}, {6, "X'); delete"}}), 0,
       "Richiesta(,,,,'',,0,'','','D''A','X''); delete');"},
      {"a period that is no number gives an empty argument", entries_with({{0, "3);x"}, {1, "20,5"}}), 1,
       "Ricincas(,20.5,,,'',0,'','','');"},
  });
}

TEST(ImmediateCalls, CollectedUpToADateTakesTheFilledReasonsOnly) {
  // Reasons come from fields 22 to 26 and gaps close up: with 23 and 26 empty the call lists
  // 7,9,11. Field 22 keeps its place even when empty, which leaves the comma before the closing
  // bracket in the last case.
  expect_calls({
      {"first, third and fourth reasons", entries_with({{12, "31122026"}, {22, "7"}, {24, "9"}, {25, "11"}}), 3,
       "CreditoAData('31122026',7,9,11);"},
      {"all five", entries_with({{12, "31122026"}, {22, "7"}, {23, "8"}, {24, "9"}, {25, "10"}, {26, "12"}}), 3,
       "CreditoAData('31122026',7,8,9,10,12);"},
      {"a reason of 0 is left out; the first always stands", entries_with({{12, "31122026"}, {23, "0"}}), 3,
       "CreditoAData('31122026',);"},
  });
}

TEST(ImmediateCalls, EventsSummaryIsACursorCall) {
  // The arguments follow the procedure's order, not the field numbers: fields 0, 6, 2, 3, 12 and
  // 13.
  expect_calls({{"codes, category, street and dates",
                 entries_with({{0, "10"}, {6, "20"}, {2, "1"}, {3, "15"}, {12, "01012026"}, {13, "31122026"}}), 30,
                 "$cursor=REventi(10,20,1,15,'01012026','31122026');"}});
}

TEST(ImmediateCalls, InvoiceOfTheOpenCustomer) {
  const MaskEntries period = entries_with({{0, "6"}, {1, "2026"}, {7, "B"}});
  MaskEntries recalculated = period;
  recalculated.fields[8].input = "01032026";
  // A real date value replaces the number that entries_with would have made of this text.
  recalculated.fields[8].valore = *FormValue::date({2026, 3, 1});
  MaskEntries ccp_without_credit = period;
  // Ticking the first entry of both lists turns argument 9 to $true and argument 13 to $false.
  ccp_without_credit.list2_ticked = {true};
  ccp_without_credit.list1_ticked = {true};
  MaskEntries quoted_user = period;
  RunContext context = context_of(7);
  context.user = "o'neil";
  // The padded id must come out trimmed and negated, as -6.
  const OpenCustomerValues customer{"  6", ""};
  expect_calls(
      {
          {"no recalculation date: argument 12 empty", period, 7,
           "Ciclo( 4,-6,6,2026,'B','op1','16122026',0,$false,$false,3,,$true);"},
          {"a recalculation date", recalculated, 7,
           "Ciclo( 4,-6,6,2026,'B','op1','16122026',0,$false,$false,3,'01032026',$true);"},
          {"postal account forced, credit from the card used", ccp_without_credit, 7,
           "Ciclo( 4,-6,6,2026,'B','op1','16122026',0,$true,$false,3,,$false);"},
      },
      customer);
  // Called directly because expect_calls builds its own context, with the user op1. The quote in
  // the user's name must be doubled like one in a typed text.
  EXPECT_EQ(immediate_call(quoted_user, context, customer),
            "Ciclo( 4,-6,6,2026,'B','o''neil','16122026',0,$false,$false,3,,$true);");
  // Without a customer id the run would bill the whole area.
  EXPECT_EQ(immediate_call(period, context_of(7), {"", ""}), "");
}

TEST(ImmediateCalls, CreditNoteOrLossOnCreditOfTheChosenBill) {
  const MaskEntries bill = entries_with({{0, "6"}, {1, "2026"}, {7, "B"}});
  // The second value is written without its thousands point, as 1234. The List2 tick picks the
  // procedure: the first entry Nota, the second RCredito, and neither gives an empty string.
  const OpenCustomerValues chosen{"6", "1.234"};
  expect_calls(
      {
          {"credit note", with_list2(bill, {true, false}), 8, "Nota( 4, 1234,6,2026,'B','op1','16122026');"},
          {"loss on credit", with_list2(bill, {false, true}), 8, "RCredito( 4, 1234,6,2026,'B','op1','16122026');"},
          {"neither ticked: nothing to call", with_list2(bill, {false, false}), 8, ""},
      },
      chosen);
}

TEST(ImmediateCalls, EasyLoadingOfItemsAndEvents) {
  // Nearly every field has a different value, so a swapped argument shows up. Fields 6, 8, 9, 2, 3
  // and 10 fill arguments 5 to 10, fields 20, 27, 7, 28 and 29 fill 11 to 15, and 30 to 33 close
  // the call after the Check1 flag.
  const MaskEntries everything = entries_with({{0, "6"},   {1, "2026"}, {6, "100"}, {8, "4"},    {9, "A"},
                                               {2, "30"},  {3, "31"},   {10, "16122026"},        {20, "101"},
                                               {27, "5"},  {7, "B"},    {28, "32"}, {29, "33"},  {30, "1"},
                                               {31, "2025"}, {32, "2"}, {33, "2024"}});
  // Unfilled fields keep their places, so the call still has twenty arguments: numbers go out
  // empty, texts as ''.
  MaskEntries legal_flag_cleared = entries_with({{0, "6"}, {1, "2026"}, {3, "31"}, {10, "16122026"}});
  legal_flag_cleared.check1 = true;
  expect_calls(
      {
          {"two items, two events to add, two to remove",
           everything, 18,
           "Combinato( 4,6,6,2026,100,4,'A',30,31,'16122026',101,5,'B',32,33,0,1,2025,2,2024);"},
          {"Check1 ticked writes 1 as argument 16", legal_flag_cleared, 18,
           "Combinato( 4,6,6,2026,,,'',,31,'16122026',,,'',,,1,,,,);"},
      },
      {"6", ""});
}

TEST(ImmediateCalls, FormalNoticesCountAndSelection) {
  // Both calls take fields 3, 2, 1, 6, 10 and 12 in that order; the selection adds a flag before
  // the last date, $true once the first List2 entry is ticked. With nothing typed the numbers are
  // empty and the dates ''.
  MaskEntries criteria =
      entries_with({{3, "10006"}, {2, "1"}, {1, "2"}, {6, "50,5"}, {10, "16122026"}, {12, "01062026"}});
  EXPECT_EQ(notice_count_call(criteria), "$cursor=ContDiff(10006,1,2,50.5,'16122026','01062026');");
  EXPECT_EQ(notice_selection_call(criteria), "$cursor=ExtDiff(10006,1,2,50.5,'16122026',$false,'01062026');");
  criteria.list2_ticked = {true};
  EXPECT_EQ(notice_selection_call(criteria), "$cursor=ExtDiff(10006,1,2,50.5,'16122026',$true,'01062026');");
  EXPECT_EQ(notice_count_call(entries_with({})), "$cursor=ContDiff(,,,,'','');");
}

}  // namespace
}  // namespace tavrel::requests
