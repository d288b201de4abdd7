// The query control on the real engine library, its in-process dataserver
// and a seeded table: every method against the session, every DAL type
// read natively and as the engine's default text, and a code added a
// moment ago found by a lookup that was cached before.
#include <brenvox/cl.h>
#include <gtest/gtest.h>

#include "controls/querycontrol/query_control.h"
#include "dataserver/server/fixture_admin.h"
#include "dataserver/tests/client_folders.h"
#include "platform/forms/application.h"
#include "platform/forms/headless/driver.h"

namespace brenvox::corvinde {
namespace {

using controls::DateParts;
using controls::FormValue;

constexpr const char* kFixture =
    "table stra\ncolumn codice integer not null\ncolumn descri varchar(30)\nkey codice\n"
    "row 1|Via Roma\nrow 2|Via Dante\nrow 3|Corso Italia\nrow 4|Piazza Verdi\nrow 5|Vicolo Corto\n"
    "table tipi\n"
    "column b boolean\ncolumn s smallint\ncolumn i integer\ncolumn sf smallfloat\ncolumn f float\n"
    "column d date\ncolumn t time\ncolumn ts timestamp\ncolumn c char(6)\ncolumn de decimal(7,2)\n"
    "column m money(9,2)\ncolumn v varchar(10)\ncolumn n varchar(5)\n"
    "row true|-12|123456|1.5|-2.25|2011-03-12|10:20:30|2011-03-12 08:05:00|ab|-123.45|1250.50|Dell'Orto|\\N\n";

constexpr const char* kSelectStreets =
    "Select All stra.codice,stra.descri from stra order by stra.codice asc for extract;";

class EngineSession : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(dataserver::load_fixture_into(folders.dir(), "acqua", kFixture, "op1", &error)) << error;
    driver.attach(app);
    control.Host = "Acqua";
    control.User = "op1";
    control.Passwd = "pw1";
    control.Database = "acqua";
    ASSERT_EQ(control.Connessione(), 0);
  }
  void TearDown() override {
    if (control.connected()) control.Disconnessione();
    EXPECT_EQ(driver.boxes.pending(), 0u);
  }
  void expect_box(std::string text, MsgAnswer answer = MsgAnswer::ok) {
    forms::ExpectedBox box;
    box.text = std::move(text);
    box.answer = answer;
    driver.boxes.expect(std::move(box));
  }
  std::int16_t query(const std::string& text) {
    control.TestoDal = text;
    const std::int16_t sent = control.Send();
    return sent != 0 ? sent : control.Exec();
  }

  dataserver::testing::ClientFolders folders;
  forms::HeadlessDriver driver{forms::local_time(2026, 12, 16, 10, 0, 0), "/nonexistent"};
  forms::Application app{driver.services(), "Tavrel"};
  EngineClientApi api;
  QueryResults results;
  QueryControl control{app, api, results};
};

TEST_F(EngineSession, QueryAsksReadsAndMoves) {
  EXPECT_EQ(control.Stato, 0);
  EXPECT_EQ(control.TestoDal, "");
  expect_box("Selezionati 5 records. Continuo ?", MsgAnswer::no);
  control.TestoDal = kSelectStreets;
  ASSERT_EQ(control.Send(), 0);
  EXPECT_EQ(control.ExecR(), -1);
  EXPECT_EQ(control.Dati(1, 1), FormValue{});
  EXPECT_EQ(control.Stato, 13);

  expect_box("Selezionati 5 records. Continuo ?", MsgAnswer::yes);
  control.TestoDal = kSelectStreets;
  ASSERT_EQ(control.Send(), 0);
  EXPECT_EQ(control.ExecR(), 5);
  EXPECT_EQ(control.Colonne, 2);
  EXPECT_EQ(control.Stato, 20);
  EXPECT_EQ(control.Dati(0, 2), FormValue::text("Via Roma"));
  EXPECT_EQ(control.Dati(5, 1), FormValue::long_integer(5));
  control.Next();
  EXPECT_EQ(control.Dati(0, 2), FormValue::text("Via Dante"));
  control.Previous();
  control.Previous();
  EXPECT_EQ(control.Stato, 20);
  EXPECT_EQ(control.Dati(0, 1), FormValue::long_integer(1));

  control.Tipo = 1;
  EXPECT_EQ(query("Select All stra.descri from stra where stra.codice > 9 for extract;"), 0);
  EXPECT_EQ(control.Righe, 0);
  EXPECT_EQ(control.Colonne, 1);
  EXPECT_EQ(results.grid.current_row(), 0);
}

TEST_F(EngineSession, EveryTypeReadsNativelyAndAsText) {
  control.Tipo = 1;
  const char* select = "Select All tipi.b,tipi.s,tipi.i,tipi.sf,tipi.f,tipi.d,tipi.t,tipi.ts,tipi.c,tipi.de,tipi.m,"
                       "tipi.v,tipi.n from tipi for extract;";
  // The control asks for numbers, dates and times as themselves; texts
  // come as the engine prints them.
  ASSERT_EQ(query(select), 0);
  ASSERT_EQ(control.Colonne, 13);
  const std::vector<FormValue> native = {
      FormValue::boolean(true),
      FormValue::integer(-12),
      FormValue::long_integer(123456),
      FormValue::single(1.5f),
      FormValue::real(-2.25),
      FormValue::date({2011, 3, 12}).value(),
      FormValue::date({1899, 12, 31, 10, 20, 30}).value(),
      FormValue::date({2011, 3, 12, 8, 5, 0}).value(),
      FormValue::text("ab    "),
      FormValue::real(-123.45),
      FormValue::currency_units(12505000),
      FormValue::text("Dell'Orto"),
      FormValue::text(""),
  };
  for (std::size_t c = 0; c < native.size(); ++c) {
    EXPECT_EQ(control.Dati(1, std::int32_t(c + 1)), native[c])
        << "column " << c + 1 << ": " << controls::display_text(control.Dati(1, std::int32_t(c + 1)));
  }

  // Every type delivered unconverted, texts included: a NULL text is then
  // a NULL item.
  control.TestoDal = "printctl 1=1, 2=2, 3=3, 4=4, 5=5, 6=6, 7=7, 8=8, 9=9, 10=10, 11=11, 12=12;";
  ASSERT_EQ(control.Send(), 0);
  control.Execute();
  ASSERT_EQ(query(select), 1);  // the last value is NULL
  EXPECT_EQ(control.Dati(1, 13), FormValue{});

  // Back to the engine's default, every value as text, a NULL as "$NULL".
  control.TestoDal = "printctl 1=0, 2=0, 3=0, 4=0, 5=0, 6=0, 7=0, 8=0, 9=0, 10=0, 11=0, 12=0;";
  ASSERT_EQ(control.Send(), 0);
  control.Execute();
  ASSERT_EQ(query(select), 0);
  const std::vector<std::string> as_text = {"$TRUE",      "-12",   "123456",
                                            "1.5E+00",    "-2.25E+00",  "03/12/2011",
                                            "10:20:30.00", "03/12/2011 08:05:00.00", "ab    ",
                                            "-123.45",    "$ 1,250.5",  "Dell'Orto", ""};
  for (std::size_t c = 0; c < as_text.size(); ++c) {
    EXPECT_EQ(control.Dati(1, std::int32_t(c + 1)), FormValue::text(as_text[c]))
        << "column " << c + 1 << ": " << controls::display_text(control.Dati(1, std::int32_t(c + 1)));
  }
}

TEST_F(EngineSession, ACodeAddedAMomentAgoIsFound) {
  control.Tipo = tipo::kLookup;
  const std::string lookup = "Select stra.descri from stra where stra.codice = 6 for extract;";
  EXPECT_EQ(query(lookup), 0);
  EXPECT_EQ(control.Dati(1, 1), FormValue{});  // no such code yet
  EXPECT_EQ(query(lookup), 0);                 // answered from the cache
  EXPECT_EQ(control.Dati(1, 1), FormValue{});

  control.Tipo = 0;
  control.TestoDal = "insert stra (codice,descri) values (6,'Via Nuova');";
  ASSERT_EQ(control.Send(), 0);
  control.Execute();
  control.Tipo = tipo::kLookup;
  EXPECT_EQ(query(lookup), 0);
  EXPECT_EQ(control.Dati(1, 1), FormValue::text("Via Nuova"));

  // Without the insert's help the cache would answer; CleanCache forgets.
  control.CleanCache();
  EXPECT_EQ(query(lookup), 0);
  EXPECT_EQ(control.Dati(1, 1), FormValue::text("Via Nuova"));
}

// The engine's message for a program's failure, read by a session of its own.
std::string engine_message(const char* program) {
  CLHandle h = 0;
  if (CLInit(&h, "", "", "", "") != 0) return "no session";
  std::int16_t state = CL_ERROR;
  if (CLSend(h, program, -1) == 0 && CLExec(h) == 0) {
    while ((state = CLState(h)) == CL_RUNNING) {
    }
  }
  std::int32_t code = 0, code2 = 0;
  char text1[64], text2[64], message[256] = "";
  CLGetErr(h, &code, &code2, text1, text2, message);
  CLEnd(h);
  return state == CL_ERROR ? message : "no failure";
}

// The engine's message for a handle whose session has ended.
std::string invalid_handle_message() {
  CLHandle h = 0;
  if (CLInit(&h, "", "", "", "") != 0 || CLEnd(h) != 0 || CLEnd(h) != CL_ERROR) return "no failure";
  std::int32_t code = 0, code2 = 0;
  char text1[64], text2[64], message[256] = "";
  CLGetErr(h, &code, &code2, text1, text2, message);
  return message;
}

TEST_F(EngineSession, ErrorsAreShownWithTheEnginesText) {
  // The answer, then the engine's message, with nothing between them.
  expect_box("-1" + engine_message("print 1/0;"));
  control.Tipo = 1;
  control.TestoDal = "print 1/0;";
  ASSERT_EQ(control.Send(), 0);
  EXPECT_EQ(control.ExecR(), -1);
  EXPECT_EQ(control.Stato, -1);

  EXPECT_EQ(control.Disconnessione(), 0);
  EXPECT_FALSE(control.connected());
  expect_box("-1" + invalid_handle_message());
  EXPECT_EQ(control.Disconnessione(), -1);
}

}  // namespace
}  // namespace brenvox::corvinde
