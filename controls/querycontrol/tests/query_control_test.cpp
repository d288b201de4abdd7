// The query control on the recording double: the texts it sends, its
// answers, Stato and the result table, the question before several rows,
// the error display and the lookup cache, as tables of cases.
#include "controls/querycontrol/query_control.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "controls/querycontrol/tests/control_fixture.h"

namespace brenvox::corvinde {
namespace {

using controls::FormValue;
using testing::ScriptedItem;
using testing::ScriptedProgram;
using Texts = std::vector<std::string>;

// Tests the query control against a scripted client API that records the calls made to it. A test
// scripts the answer to a program's text, sets TestoDal, calls Send and then one of the executing
// methods, and compares the recorded calls, Stato and the values read by Dati. The result table is
// a separate object that several controls can share. The lookup tests at the end use the recorded
// calls to tell an answer from the cache from one by the engine.
const char kSelect[] = "Select All stra.codice,stra.descri from stra for extract;";

TEST_F(ControlTest, ConnessioneOpensTheSessionAndTheWorkArea) {
  control.Database = "Utenti";
  control.ConnStr = "c";
  control.nomefile = "old.txt";
  control.TestoDal = "kept?";
  EXPECT_EQ(control.Connessione(), 0);
  // Numbers, dates and times are asked for as themselves first.
  const std::string typed = "printctl 1=1, 2=2, 3=3, 4=4, 5=5, 6=6, 7=7, 8=8, 10=10, 11=11;";
  // The order matters: the session is opened first, then the output types are set, and the work
  // area is opened last.
  EXPECT_EQ(api.calls,
            (Texts{"CLInit Acqua|op1|pw1|c", "CLSend " + typed, "CLExec", "CLSend Open database Utenti;", "CLExec"}));
  EXPECT_EQ(api.executed, (Texts{typed, "Open database Utenti;"}));
  EXPECT_TRUE(control.connected());
  EXPECT_EQ(control.Stato, 0);
  // Opening the work area uses up TestoDal; without a Database the text is kept, as the next test
  // shows. nomefile is emptied too, and Send would otherwise prefer the file to the text.
  EXPECT_EQ(control.TestoDal, "");
  EXPECT_EQ(control.nomefile, "");
  EXPECT_EQ(control.session_handle() >> 16, 1);

  // Connected already: -1, nothing called, nothing shown, Stato kept.
  api.calls.clear();
  // An arbitrary value, set so that any write to Stato by the refused call would show.
  control.Stato = 7;
  EXPECT_EQ(control.Connessione(), -1);
  EXPECT_TRUE(api.calls.empty());
  EXPECT_EQ(control.Stato, 7);
}

TEST_F(ControlTest, ConnessioneWithoutWorkAreaLeavesTestoDal) {
  control.TestoDal = "kept";
  EXPECT_EQ(control.Connessione(), 0);
  EXPECT_EQ(api.calls, (Texts{"CLInit Acqua|op1|pw1|", "CLSend printctl 1=1, 2=2, 3=3, 4=4, 5=5, 6=6, 7=7, 8=8, 10=10, 11=11;",
                               "CLExec"}));
  EXPECT_EQ(control.TestoDal, "kept");
}

TEST_F(ControlTest, ErrorDisplayNamesTheEngineFailure) {
  struct Case { std::int32_t code; const char* message; const char* shown; };
  // Three codes are replaced by the control's own wording. Any other failure, such as -10400, is
  // shown as the answer "-1" directly followed by the engine's message. The accented letters are
  // single bytes, not UTF-8.
  const Case cases[] = {
      {-10211, "API@client: There is no database open", "Dati autenticazione errati"},
      {-10640, "API@server: Invalid login parameters.", "Dati autenticazione errati"},
      {-803, "API@server: Duplicate unique key", "Record gi\xE0 presente in archivio: la chiave \xE8 duplicata"},
      {-10400, "API@network: Host not found", "-1API@network: Host not found"},
  };
  for (const Case& c : cases) {
    api.init_answer = -1;
    api.failure = {c.code, c.message};
    expect_box(c.shown);
    EXPECT_EQ(control.Connessione(), -1);
    EXPECT_FALSE(control.connected());
    EXPECT_EQ(control.Stato, -1);
  }
  // The next call tries again.
  api.init_answer = 0;
  // Connessione is not called again here: Send opens the session itself when there is none.
  control.TestoDal = "print 1;";
  EXPECT_EQ(control.Send(), 0);
  EXPECT_TRUE(control.connected());
}

TEST_F(ControlTest, ConnessioneWithoutUserShowsTheSheetAndConnectsAnyway) {
  control.User.clear();
  bool shown = false;
  driver.on_modal("CorvindeProperties", [&](forms::Form& sheet) {
    shown = true;
    driver.click(sheet.get<forms::CommandButton>("cmdAnnulla"));
  });
  EXPECT_EQ(control.Connessione(), 0);
  EXPECT_TRUE(shown);
  // Cancelling the sheet does not stop the connection; it goes ahead with the empty user name.
  EXPECT_EQ(api.calls.front(), "CLInit Acqua||pw1|");
}

TEST_F(ControlTest, DisconnessioneTwiceShowsTheInvalidHandle) {
  connect();
  EXPECT_EQ(control.Disconnessione(), 0);
  EXPECT_FALSE(control.connected());
  // The second call is not cut short by the control; it reaches the engine, whose refusal is
  // shown.
  expect_box("-1API@client: Invalid session handle");
  EXPECT_EQ(control.Disconnessione(), -1);
  EXPECT_EQ(control.Stato, -1);
}

TEST_F(ControlTest, SendSubmitsTestoDalOrTheFilesFirstBytes) {
  connect();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("corvinde-send-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // Longer than the 256 bytes that are sent from a file, so the last 44 are cut off.
  std::ofstream(folder / "long.dal", std::ios::binary) << std::string(300, 'x');
  std::ofstream(folder / "lines.dal", std::ios::binary) << "print 1;\r\nprint 2;\r\n";
  std::ofstream(folder / "empty.dal", std::ios::binary) << "";

  struct Case { std::string file; std::string testo_dal; std::optional<std::string> sent; };
  // A named file wins over TestoDal, and CR LF pairs are sent as LF alone. An empty or missing
  // file does not fall back to TestoDal: nothing is sent and the box appears.
  const Case cases[] = {
      {"", "print 1;", "print 1;"},
      {"long.dal", "ignored", std::string(256, 'x')},
      {"lines.dal", "ignored", "print 1;\nprint 2;\n"},
      {"", "", std::nullopt},
      {"empty.dal", "print 1;", std::nullopt},
      {"missing.dal", "print 1;", std::nullopt},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that the comparison below sees only this case's Send.
    api.sent.clear();
    control.nomefile = c.file.empty() ? "" : (folder / c.file).string();
    control.TestoDal = c.testo_dal;
    if (!c.sent) expect_box("Nulla da inviare");
    EXPECT_EQ(control.Send(), c.sent ? 0 : -1) << c.file;
    EXPECT_EQ(control.Stato, c.sent ? 0 : -1);
    EXPECT_EQ(api.sent, c.sent ? Texts{*c.sent} : Texts{}) << c.file;
  }
  std::filesystem::remove_all(folder);
}

TEST_F(ControlTest, ExecReadsAOneRowResult) {
  connect();
  api.select(kSelect, {texts({"12", "Via Roma"})}, 2);
  EXPECT_EQ(query(kSelect), 0);
  // Exec runs the sent program, then asks for the row count, the column count and all the values,
  // each as a program of its own.
  EXPECT_EQ(api.sent, (Texts{kSelect, "print $rows();", "print $cols();", "printall;"}));
  EXPECT_EQ(api.executed, (Texts{kSelect, "print $rows();", "print $cols();", "printall;"}));
  EXPECT_EQ(control.Stato, 20);
  EXPECT_EQ(control.Righe, 1);
  EXPECT_EQ(control.Colonne, 2);
  EXPECT_EQ(results.grid.current_row(), 1);
  // Exec leaves its own last program here, so TestoDal has to be set again before the next Send.
  EXPECT_EQ(control.TestoDal, "printall;");
  EXPECT_EQ(control.Dati(1, 2), FormValue::text("Via Roma"));
  // Row 0 stands for the current row, which is 1 after a result with rows.
  EXPECT_EQ(control.Dati(0, 1), FormValue::text("12"));
  EXPECT_FALSE(app.wait_cursor());
}

TEST_F(ControlTest, SeveralRowsAskFirstInInteractiveModeOnly) {
  struct Case { std::int16_t tipo; std::optional<MsgAnswer> answer; std::int32_t righe; bool values_read; };
  // Answering no gives -1 in place of the count and leaves no values, not even those of the yes
  // case before it. With Tipo 1 the same five rows are read without a question.
  const Case cases[] = {
      {0, MsgAnswer::yes, 5, true},
      {0, MsgAnswer::no, -1, false},
      {1, std::nullopt, 5, true},
  };
  std::vector<std::vector<ScriptedItem>> rows;
  for (int r = 1; r <= 5; ++r) rows.push_back({ScriptedItem::text(std::to_string(r))});
  api.select(kSelect, rows, 1);
  connect();
  for (const Case& c : cases) {
    control.Tipo = c.tipo;
    if (c.answer) expect_box("Selezionati 5 records. Continuo ?", *c.answer);
    control.TestoDal = kSelect;
    control.Send();
    EXPECT_EQ(control.ExecR(), c.righe);
    EXPECT_EQ(control.Dati(5, 1), c.values_read ? FormValue::text("5") : FormValue{});
    // This is the Stato left by Dati, not by ExecR: 0 for a cell that exists, 13 for one that does
    // not.
    EXPECT_EQ(control.Stato, c.values_read ? 0 : 13);
    if (c.answer) {
      EXPECT_EQ(driver.boxes.shown.back().buttons, MsgButtons::yes_no);
    }
  }
}

TEST_F(ControlTest, NoRowsGiveAnEmptyTable) {
  connect();
  api.select(kSelect, {}, 2);
  control.TestoDal = kSelect;
  control.Send();
  EXPECT_EQ(control.ExecR(), 0);
  EXPECT_EQ(control.Colonne, 2);
  EXPECT_EQ(control.Stato, 20);
  // With no rows the current row is 0, so asking Dati for row 0 finds no cell and sets Stato to
  // 13.
  EXPECT_EQ(results.grid.current_row(), 0);
  EXPECT_EQ(control.Dati(0, 1), FormValue{});
  EXPECT_EQ(control.Stato, 13);
}

TEST_F(ControlTest, DatiAndTheCurrentRow) {
  connect();
  api.select(kSelect, {texts({"a1", "a2"}), texts({"b1", "b2"})}, 2);
  control.Tipo = 1;
  ASSERT_EQ(query(kSelect), 0);
  struct Case { std::int32_t row, col; FormValue value; std::int16_t stato; };
  // The table has two rows and two columns, both counted from 1. Row 3, column 0, column 3 and row
  // -1 lie outside it and give Empty with Stato 13.
  const Case cases[] = {
      {0, 1, FormValue::text("a1"), 0}, {2, 2, FormValue::text("b2"), 0}, {3, 1, {}, 13},
      {1, 0, {}, 13},                   {1, 3, {}, 13},                   {-1, 1, {}, 13},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(control.Dati(c.row, c.col), c.value) << c.row << "," << c.col;
    EXPECT_EQ(control.Stato, c.stato);
  }
  // Reading row 2 by number did not move the current row, so it is still the first. Previous at
  // the first row sets Stato 20 and Next at the last sets 30, and the row stays where it is.
  control.Previous();
  EXPECT_EQ(control.Stato, 20);  // already at the first row
  control.Next();
  EXPECT_EQ(control.Stato, 0);
  EXPECT_EQ(control.Dati(0, 1), FormValue::text("b1"));
  control.Next();
  EXPECT_EQ(control.Stato, 30);  // already at the last row
  EXPECT_EQ(control.Dati(0, 2), FormValue::text("b2"));
}

TEST_F(ControlTest, NullsAndTheEnginesNullText) {
  connect();
  // The engine's null text counts with trailing spaces, but not with a leading space or a further
  // letter. It becomes an empty text, while a real NULL item becomes Empty.
  api.select(kSelect,
             {{ScriptedItem::text("$NULL   "), ScriptedItem::text("$NULLS")},
              {ScriptedItem::text(" $NULL"), ScriptedItem::null_item()}},
             2);
  control.Tipo = 1;
  control.TestoDal = kSelect;
  control.Send();
  // The last value is NULL: Exec answers 1, ExecR still the row count.
  EXPECT_EQ(control.ExecR(), 2);
  // Only the last value decides this answer.
  EXPECT_EQ(control.last_result(), 1);
  EXPECT_EQ(control.Dati(1, 1), FormValue::text(""));
  EXPECT_EQ(control.Dati(1, 2), FormValue::text("$NULLS"));
  EXPECT_EQ(control.Dati(2, 1), FormValue::text(" $NULL"));
  EXPECT_EQ(control.Dati(2, 2), FormValue{});
}

TEST_F(ControlTest, ItemsOfTypesWithoutAConversionKeepTheOthersInPlace) {
  connect();
  // The first item has a type that cannot be converted. It still takes up column 1 as Empty, so 7
  // and "x" stay in columns 2 and 3.
  api.select(kSelect, {{ScriptedItem{15, "\x01\x02", false}, ScriptedItem::integer(7), ScriptedItem::text("x")}}, 3);
  EXPECT_EQ(query(kSelect), 0);
  EXPECT_EQ(control.Dati(1, 1), FormValue{});
  EXPECT_EQ(control.Dati(1, 2), FormValue::long_integer(7));
  EXPECT_EQ(control.Dati(1, 3), FormValue::text("x"));
}

TEST_F(ControlTest, ProgramFailures) {
  connect();
  ScriptedProgram after_running;
  after_running.running_states = 2;
  after_running.fails = true;
  api.on("late;", after_running);
  ScriptedProgram at_once;
  at_once.fails = true;
  api.on("early;", at_once);
  ScriptedProgram refused;
  refused.exec_answer = -1;
  api.on("refused;", refused);

  struct Case { const char* text; const char* box; std::int32_t exec_r; std::int16_t stato; };
  // A program that fails after running a while is not reported by a box, while one that fails at
  // once is. When the execution itself is refused, Stato is 10 instead of -1. ExecR answers -1 in
  // all three cases.
  const Case cases[] = {
      {"late;", nullptr, -1, -1},  // no message: the engine keeps the error
      {"early;", "-1\"API\"@client, line 1: Divide by zero", -1, -1},
      {"refused;", "-1\"API\"@client, line 1: Divide by zero", -1, 10},
  };
  for (const Case& c : cases) {
    if (c.box) expect_box(c.box);
    control.TestoDal = c.text;
    control.Send();
    EXPECT_EQ(control.ExecR(), c.exec_r) << c.text;
    EXPECT_EQ(control.Stato, c.stato) << c.text;
    // The wait cursor has to be taken down on the failure paths as well.
    EXPECT_FALSE(app.wait_cursor());
  }
}

TEST_F(ControlTest, OutputTheCallerDidNotExpectIsDiscarded) {
  connect();
  ScriptedProgram loud;
  // Items the program prints itself come ahead of the answers to the control's own questions. Left
  // unread, "chatter" would be taken for the row count.
  loud.output = {ScriptedItem::text("chatter"), ScriptedItem::null_item(), ScriptedItem::text("more")};
  loud.cursor = std::vector<std::vector<ScriptedItem>>{texts({"v"})};
  loud.cursor_cols = 1;
  api.on("loud;", loud);
  control.TestoDal = "loud;";
  control.Send();
  EXPECT_EQ(control.ExecR(), 1);
  EXPECT_EQ(control.Dati(1, 1), FormValue::text("v"));
}

TEST_F(ControlTest, ExecuteSubmitsWithoutReading) {
  connect();
  control.TestoDal = "insert stra (codice) values (1);";
  control.Send();
  control.Execute();
  // There is no CLState and no question about rows: Execute does not wait for the outcome.
  EXPECT_EQ(api.calls, (Texts{"CLSend insert stra (codice) values (1);", "CLExec"}));
  EXPECT_EQ(api.executed.back(), "insert stra (codice) values (1);");
}

// A statement run at once: waited for to its end, nothing read after it,
// the result table kept; a refusal, at once or after running a while, is
// shown and answered.
TEST_F(ControlTest, ExecStatementRunsToTheEndAndReadsNothing) {
  connect();
  const std::string insert = "insert stra (codice) values (1);";
  ScriptedProgram slow;
  slow.running_states = 2;
  api.on(insert, slow);
  control.TestoDal = insert;
  control.Send();
  // Drops the CLSend, so that the list below holds only what ExecStatement calls.
  api.calls.clear();
  EXPECT_EQ(control.ExecStatement(), 0);
  // Two running states take two calls to CLState, and the third sees the end.
  EXPECT_EQ(api.calls, (Texts{"CLExec", "CLState", "CLState", "CLState"}));
  EXPECT_EQ(control.Stato, 0);

  // 0 fails at once and 3 only after running a while. Both show the box, unlike Exec, which stays
  // silent about a late failure.
  for (int running : {0, 3}) {
    ScriptedProgram refused;
    refused.running_states = running;
    refused.fails = true;
    api.on(insert, refused);
    expect_box("-1\"API\"@client, line 1: Divide by zero");
    control.TestoDal = insert;
    control.Send();
    EXPECT_EQ(control.ExecStatement(), -1) << running;
    EXPECT_EQ(control.Stato, -1);
  }
}

TEST_F(ControlTest, TwoControlsShareTheResultTable) {
  QueryControl other{app, api, results};
  other.Host = "Acqua";
  other.User = "op1";
  connect();
  api.select(kSelect, {texts({"x"})}, 1);
  other.Tipo = 1;
  other.TestoDal = kSelect;
  // `other` has not called Connessione, so this Send also opens its session.
  ASSERT_EQ(other.Send(), 0);
  ASSERT_EQ(other.Exec(), 0);
  // `control` has run no query; it reads the row that `other` put into the shared table.
  EXPECT_EQ(control.Dati(1, 1), FormValue::text("x"));
  EXPECT_EQ(control.Righe, 0);  // the counts are each control's own
  EXPECT_EQ(other.Righe, 1);
}

// Lookups as the forms make them: Tipo 9, TestoDal, Send, Exec.
class LookupTest : public ControlTest {
 protected:
  // The base fixture has to come first, since it sets the login that connect() uses.
  void SetUp() override {
    ControlTest::SetUp();
    connect();
    control.Tipo = tipo::kLookup;
  }
  // The same text is used for scripting and for asking, and a repeat of it is what the cache
  // recognises.
  std::string lookup_text(int n) {
    return "Select stra.descri from stra where stra.codice = " + std::to_string(n) + " for extract;";
  }
  // Scripts lookup n to answer one row of `values` texts "n-1", "n-2", ...
  void script(int n, int values = 1) {
    std::vector<ScriptedItem> row;
    for (int v = 1; v <= values; ++v) row.push_back(ScriptedItem::text(std::to_string(n) + "-" + std::to_string(v)));
    api.select(lookup_text(n), {row}, values);
  }
  // Whether the lookup reached the engine.
  bool executed(int n) {
    // With the record emptied first, any call left after the query means that the engine was
    // asked. Lookup n has to be scripted beforehand, because its first value is checked too.
    api.calls.clear();
    EXPECT_EQ(query(lookup_text(n)), 0);
    // Checked before Dati, which sets Stato itself.
    EXPECT_EQ(control.Stato, 20);
    EXPECT_EQ(control.Dati(1, 1), FormValue::text(std::to_string(n) + "-1")) << n;
    return !api.calls.empty();
  }
};

TEST_F(LookupTest, RepeatedTextsAreAnsweredWithoutTheEngine) {
  script(1, 3);
  EXPECT_TRUE(executed(1));
  EXPECT_FALSE(executed(1));
  EXPECT_EQ(control.Righe, 1);
  EXPECT_EQ(control.Colonne, 3);
  EXPECT_EQ(control.Dati(1, 3), FormValue::text("1-3"));
  // Emptying the cache sends the same text to the engine again.
  control.CleanCache();
  EXPECT_TRUE(executed(1));
}

TEST_F(LookupTest, AReplayIsOneRowOfEveryValueRead) {
  // Two rows of two values come back from the cache as one row of four, so "c", once at row 2,
  // column 2, is then at row 1, column 4. A repeated lookup with several rows thus has another
  // shape than the first.
  api.select(lookup_text(1), {texts({"1-1", "a"}), texts({"b", "c"})}, 2);
  EXPECT_TRUE(executed(1));
  EXPECT_FALSE(executed(1));
  EXPECT_EQ(control.Righe, 1);
  EXPECT_EQ(control.Colonne, 4);
  EXPECT_EQ(control.Dati(1, 4), FormValue::text("c"));
}

TEST_F(LookupTest, The51stTextTakesThePlaceOfThe50th) {
  for (int n = 1; n <= 51; ++n) script(n);
  // The first 50 texts fill the cache and the 51st replaces only the last of them, so the oldest
  // entries stay.
  for (int n = 1; n <= 51; ++n) EXPECT_TRUE(executed(n)) << n;
  EXPECT_FALSE(executed(1));
  EXPECT_FALSE(executed(49));
  EXPECT_FALSE(executed(51));
  // Asked last, because this lookup runs on the engine again and could change what is cached.
  EXPECT_TRUE(executed(50));
}

TEST_F(LookupTest, AResultThatDoesNotFitIsNotCached) {
  // One result of 60 values fits, but two together do not. The second is left out and the first is
  // not pushed out to make room.
  script(1, 60);
  script(2, 60);
  EXPECT_TRUE(executed(1));
  EXPECT_TRUE(executed(2));  // 120 values: the second is read but not kept
  EXPECT_TRUE(executed(2));
  EXPECT_FALSE(executed(1));
}

TEST_F(LookupTest, DataChangesEmptyTheCache) {
  script(1);
  api.select(kSelect, {texts({"x"})}, 1);
  struct Case { std::function<void()> statement; bool cache_kept; };
  // A select keeps the cache. An insert through Execute, an update and a procedure call through
  // Exec each empty it.
  const Case cases[] = {
      {[&] { control.Tipo = 1; query(kSelect); }, true},
      {[&] {
         control.Tipo = 0;
         control.TestoDal = "insert stra (codice) values (2);";
         control.Send();
         control.Execute();
       },
       false},
      {[&] { control.Tipo = 1; query("update stra set descri = 'x' where codice = 1;"); }, false},
      {[&] { control.Tipo = 1; query("execute procedure rinnova();"); }, false},
  };
  for (const Case& c : cases) {
    control.Tipo = tipo::kLookup;
    // Fills the cache again if the case before emptied it, so each statement starts with lookup 1
    // cached.
    executed(1);
    c.statement();
    control.Tipo = tipo::kLookup;
    EXPECT_EQ(executed(1), !c.cache_kept);
  }
}

TEST_F(LookupTest, FailedLookupsAndNewControlsLeaveNothingCached) {
  ScriptedProgram failing;
  failing.fails = true;
  api.on(lookup_text(1), failing);
  expect_box("-1\"API\"@client, line 1: Divide by zero");
  control.TestoDal = lookup_text(1);
  control.Send();
  control.Exec();
  // The script now succeeds for the same text. Had the failure been cached, the engine would not
  // be asked below.
  script(1);
  EXPECT_TRUE(executed(1));
  EXPECT_FALSE(executed(1));
  // Creating a control empties the cache for the existing one too, so forms that add controls lose
  // their cached lookups.
  QueryControl another{app, api, results};
  EXPECT_TRUE(executed(1));
}

}  // namespace
}  // namespace brenvox::corvinde
