// The query control reached by name, as the forms call it late-bound.
#include "controls/querycontrol/query_control_members.h"

#include <gtest/gtest.h>

#include "controls/querycontrol/tests/control_fixture.h"

namespace brenvox::corvinde {
namespace {

using controls::FormValue;

// Reaches the query control through its table of members, by name instead of by C++ call. The
// tests look up dispatch numbers, write and read properties with values of other types, and call
// methods with argument lists. A name that cannot be used in the way asked answers false or
// nullopt, which is distinct from an Empty value. Property writes go to the control itself, so a
// later call by name works on what was written.
TEST_F(ControlTest, MembersKeepTheirDispatchNumbersAndAnyLetterCase) {
  const auto& members = query_control_members();
  struct Case { const char* name; int dispid; };
  const Case cases[] = {
      {"User", 1},    {"nomefile", 4}, {"Nomefile", 4}, {"ERRORE", 5},   {"TestoDal", 6},
      {"Stato", 8},   {"Righe", 13},   {"tipo", 14},    {"Connessione", 15}, {"Dati", 20},
      {"ExecR", 24},  {"CleanCache", 25}, {"Refresh", -550}, {"AboutBox", -552},
  };
  for (const Case& c : cases) {
    const auto* m = members.find(c.name);
    ASSERT_NE(m, nullptr) << c.name;
    EXPECT_EQ(m->dispid, c.dispid) << c.name;
  }
  // An unknown name gives a null pointer, so callers have to check before using the member.
  EXPECT_EQ(members.find("Valore"), nullptr);
  EXPECT_EQ(members.members().size(), 27u);
}

TEST_F(ControlTest, PropertiesByNameConvertOrRefuse) {
  const auto& members = query_control_members();
  // `taken` is what put answers and `reads` is what get gives afterwards, whether or not the write
  // was accepted.
  struct Case { const char* name; FormValue value; bool taken; FormValue reads; };
  const Case cases[] = {
      {"TestoDal", FormValue::text("print 1;"), true, FormValue::text("print 1;")},
      {"Database", FormValue::integer(7), true, FormValue::text("7")},
      {"Tipo", FormValue::integer(9), true, FormValue::integer(9)},
      {"Tipo", FormValue::text("1"), true, FormValue::integer(1)},
      {"Tipo", FormValue::real(2.5), true, FormValue::integer(2)},
      {"Tipo", FormValue::long_integer(40000), false, FormValue::integer(2)},
      {"Tipo", FormValue::text("uno"), false, FormValue::integer(2)},
      {"Stato", FormValue::integer(-1), true, FormValue::integer(-1)},
      {"Righe", FormValue::long_integer(40000), true, FormValue::long_integer(40000)},
      {"User", FormValue::null(), false, FormValue::text("op1")},
  };
  // The rows run in order on one control, so a refused write shows the value left by an earlier
  // row: 40000 is too large for the 16-bit Tipo, which still reads 2 from the row that wrote 2.5.
  for (const Case& c : cases) {
    EXPECT_EQ(members.put(control, c.name, c.value), c.taken) << c.name;
    EXPECT_EQ(members.get(control, c.name), c.reads) << c.name;
  }
  // Writing Stato, Righe or Colonne changes only the stored value.
  EXPECT_TRUE(api.calls.empty());
  // Methods are not properties: they can be neither written nor read by name.
  EXPECT_FALSE(members.put(control, "Connessione", FormValue::integer(1)));
  EXPECT_EQ(members.get(control, "Send"), std::nullopt);
}

TEST_F(ControlTest, MethodsByName) {
  const auto& members = query_control_members();
  api.select("q for extract;", {texts({"a", "b"})}, 2);
  members.put(control, "Tipo", FormValue::integer(1));
  members.put(control, "TestoDal", FormValue::text("q for extract;"));
  EXPECT_EQ(members.call(control, "send"), FormValue::integer(0));
  EXPECT_EQ(members.call(control, "ExecR"), FormValue::long_integer(1));
  // The column is passed as the text "2" and is converted to a number before the call.
  const FormValue cell[] = {FormValue::integer(1), FormValue::text("2")};
  EXPECT_EQ(members.call(control, "Dati", cell), FormValue::text("b"));
  EXPECT_EQ(members.call(control, "Dati"), std::nullopt);  // two arguments wanted
  // A method without a result answers Empty, not nullopt. The table has one row, so Next finds no
  // further one and leaves Stato at 30.
  EXPECT_EQ(members.call(control, "Next"), FormValue{});
  EXPECT_EQ(members.get(control, "Stato"), FormValue::integer(30));
}

}  // namespace
}  // namespace brenvox::corvinde
