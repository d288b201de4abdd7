// The request row's insert built from the mask's values alone: every queued
// code's columns, the dates of the selection, the lists' entry, and typed
// text that cannot end its literal.
#include "app/requests/queued_request.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "controls/inputfield/search_text.h"

namespace tavrel::requests {
namespace {

constexpr const char* kColumns =
    " (RicData,RicStat,RicCod,RicMese,RicAnno,RicCat,RicStr,RicGiro,RicFat,RicMez,RicNota,User,Datagg,Ricol1,"
    "RicEmail,RicSelect)values (";
const std::string kRichieste = std::string("insert Richieste") + kColumns;
const std::string kElabora = std::string("insert Elabora") + kColumns;

// The condition the note field builds from its template "'#S'".
std::string note_condition(const std::string& note) {
  return brenvox::fendrix::build_search_text({"'#S'", note, note, "Note", 0, 1, ""});
}

// The mask with these field texts and a list of `list_entries` entries,
// `ticked` ticked (-1 none) while `current` is the entry last clicked.
MaskEntries mask_with(const std::map<int, std::string>& inputs, const std::string& note = "",
                      int list_entries = 0, int ticked = -1, int current = -1) {
  MaskEntries entries;
  for (const auto& [field, text] : inputs) entries.fields.at(std::size_t(field)).input = text;
  entries.fields[6].input = note;
  entries.fields[6].ricerca = note_condition(note);
  entries.list2_ticked.assign(std::size_t(list_entries), false);
  if (ticked >= 0) entries.list2_ticked.at(std::size_t(ticked)) = true;
  entries.list2_index = current;
  return entries;
}

RunContext run_of(int code) { return {code, 4, "MARIO", "mario@acqua.example", "17122026"}; }

// Every field the queued jobs read, filled; entry 2 of seven ticked while
// entry 5 is the one last clicked.
MaskEntries full_mask() {
  return mask_with({{0, "3"},
                    {1, "2026"},
                    {2, "12"},
                    {3, "40"},
                    {4, "F"},
                    {5, "P"},
                    {7, "A"},
                    {8, "01012026"},
                    {9, "31012026"},
                    {10, "01022026"},
                    {11, "28022026"},
                    {12, "01032026"},
                    {13, "31032026"},
                    {20, "7"},
                    {21, "58003"}},
                   "PROVA", 7, 2, 5);
}

TEST(QueuedRequestStatement, EveryQueuedCodeFillsItsColumns) {
  // The values from RicStr to the end of the row, after the request code
  // and the period, year and category.
  const std::string head = ",3,2026,12,";
  const std::string middle = ",'F','P','PROVA','MARIO','17122026',";
  const std::string mail = ",'mario@acqua.example',";
  struct Case {
    int code;
    std::string table;
    std::string street_round;
    std::string column1;
    std::string selection;
  };
  const Case cases[] = {
      {1, kRichieste, "'40','0'", "0", "null"},
      {2, kRichieste, "'40','0'", "0", "'01012026310120260102202628022026A'"},
      {3, kRichieste, "'40','0'", "2", "'0103202631032026'"},
      {4, kRichieste, "'40','0'", "2", "'0103202631032026'"},
      {5, kRichieste, "'40','0'", "0", "null"},
      {6, kRichieste, "'40','0'", "0", "null"},
      {9, kRichieste, "'40','7'", "2", "'01012026310120260102202628022026A'"},
      {10, kRichieste, "'40','0'", "2", "'0103202631032026'"},
      {11, kElabora, "'40','0'", " 4", "'01012026'"},
      {12, kElabora, "'40','0'", "0", "null"},
      {13, kElabora, "'40','0'", "0", "'010220262802202601032026'"},
      {14, kElabora, "'58003','0'", "0", "'010120260102202601032026'"},
      {15, kElabora, "'40','0'", "0", "'01022026'"},
      {16, kElabora, "'40','0'", "0", "null"},
      // The document letters are no number: Ricol1 is left null.
      {20, kRichieste, "'40','0'", "null", "'0103202631032026'"},
      {21, kRichieste, "'F','P'", "2", "'0103202631032026'"},
      {22, kRichieste, "'0','40'", "2", "'0103202631032026'"},
      {23, kRichieste, "'40','0'", "0", "null"},
      {31, kRichieste, "'40','7'", "2", "'01012026310120260102202628022026A'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(queued_request_statement(full_mask(), run_of(c.code)),
              c.table + "'17122026','N', " + std::to_string(c.code) + head + c.street_round + middle + c.column1 +
                  mail + c.selection + ");");
  }
}

TEST(QueuedRequestStatement, ARequestWithOnlyPeriodYearAndNoteLeavesTheRestEmpty) {
  EXPECT_EQ(queued_request_statement(mask_with({{0, "3"}, {1, "2021"}}, "prova"), run_of(12)),
            kElabora + "'17122026','N', 12,3,2021,null,null,'0','','','prova','MARIO','17122026',0,"
                       "'mario@acqua.example',null);");
  // The tax-registry file's state and channel letters, empty, are null in
  // the street and round columns.
  EXPECT_EQ(queued_request_statement(mask_with({}, "", 3), run_of(21)),
            kRichieste + "'17122026','N', 21,null,null,null,null,null,'','','','MARIO','17122026',0,"
                         "'mario@acqua.example','                ');");
}

TEST(QueuedRequestStatement, TheSelectionKeepsItsDatesWhereTheServiceLooks) {
  // Every date keeps its eight characters, an empty one as blanks, so the
  // service reads each date from its place; the letters follow without
  // their blanks.
  const std::string blank(8, ' ');
  struct Case {
    int code;
    std::map<int, std::string> inputs;
    std::string selection;
  };
  const Case cases[] = {
      {13, {{11, "28022026"}, {12, "01032026"}}, blank + "2802202601032026"},
      {2, {{11, "28022026"}, {7, " AB "}}, blank + blank + blank + "28022026AB"},
      {2, {{8, "01012026"}, {10, "01022026"}}, "01012026" + blank + "01022026" + blank},
      {9, {{9, "31012026"}, {7, "A"}}, blank + "31012026" + blank + blank + "A"},
      {3, {{13, "31032026"}}, blank + "31032026"},
      {3, {{12, "01032026"}}, "01032026" + blank},
      {14, {{10, "01022026"}}, blank + "01022026" + blank},
      {15, {}, blank},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string statement = queued_request_statement(mask_with(c.inputs), run_of(c.code));
    EXPECT_TRUE(statement.ends_with(",'" + c.selection + "');")) << statement;
  }
}

TEST(QueuedRequestStatement, TheRowTakesTheTickedEntryOfTheList) {
  // Code 4's payments list: the customers' situation, its fifth entry, is -1.
  const int payments[] = {0, 1, 2, 3, -1};
  for (int ticked = 0; ticked < 5; ++ticked) {
    SCOPED_TRACE(ticked);
    const std::string statement = queued_request_statement(mask_with({}, "", 5, ticked, 0), run_of(4));
    EXPECT_NE(statement.find(",'MARIO','17122026'," + std::to_string(payments[ticked]) + ",'mario"),
              std::string::npos)
        << statement;
  }
  struct Case {
    int entries;
    int ticked;
    int current;
    std::string column1;
  };
  // The entry last clicked is not what the row records; with none ticked
  // it is the first, and an empty list has none.
  const Case cases[] = {{7, 6, 1, "6"}, {7, -1, 4, "0"}, {0, -1, -1, "-1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column1);
    const std::string statement =
        queued_request_statement(mask_with({}, "", c.entries, c.ticked, c.current), run_of(3));
    EXPECT_NE(statement.find("'17122026'," + c.column1 + ",'mario"), std::string::npos) << statement;
  }
}

TEST(QueuedRequestStatement, TypedTextCannotEndItsLiteral) {
  // Field texts that are no numbers stay out; the note is the condition
  // its field built, where each quote stands in a literal of its own.
  const MaskEntries entries = mask_with(
      {{0, "3 OR 1"}, {1, "2026;"}, {2, " 12 "}, {3, "1,5"}, {4, "'"}, {7, "O'"}, {11, "28022026"}}, "DELL'ORTO");
  const RunContext run{2, 4, "D'AMICO", "o'neil@acqua.example", "17122026"};
  EXPECT_EQ(queued_request_statement(entries, run),
            kRichieste + "'17122026','N', 2,null,null,12,'1.5','0','''','','DELL'+\"'\"+'ORTO','D''AMICO','17122026',0,"
                         "'o''neil@acqua.example','                        28022026O''');");
}

}  // namespace
}  // namespace tavrel::requests
