// The query control's member table: dispatch numbers in the order of its
// dispatch interface, then the two stock methods.
#include "controls/querycontrol/query_control_members.h"

#include <cstdint>
#include <limits>

namespace brenvox::corvinde {

namespace {

using controls::FormValue;
using controls::Member;

// Exposes the query control to late-bound callers as one table of members, each with a dispatch
// number, a name, an optional getter, an optional setter, an optional call and an argument count.
// The helpers here build those entries from member pointers or small lambdas, so a property
// touches its field directly while a method forwards to the control and wraps its answer in a
// FormValue. The entries keep no control of their own: the one to act on is passed in at every
// access.
Member<QueryControl> text_property(int dispid, std::string_view name, std::string QueryControl::*field) {
  return {dispid, name, [field](QueryControl& c) { return FormValue::text(c.*field); },
          [field](QueryControl& c, const FormValue& v) {
            // Null is refused rather than stored as some text; false tells the caller so, and the
            // field keeps its old value.
            if (v.is_null()) return false;
            c.*field = controls::display_text(v);
            return true;
          },
          {}, 0};
}

template <class Integer>
Member<QueryControl> integer_property(int dispid, std::string_view name, Integer QueryControl::*field) {
  return {dispid, name,
          [field](QueryControl& c) {
            // Gives the form an integer of the field's own width: Stato and Tipo are read as
            // 16-bit integers, Colonne and Righe as long ones. Both branches compile for both
            // types, hence the cast in the first.
            return sizeof(Integer) == 2 ? FormValue::integer(static_cast<std::int16_t>(c.*field))
                                        : FormValue::long_integer(c.*field);
          },
          [field](QueryControl& c, const FormValue& v) {
            // The limits come from the field's type, so for Tipo 40000 lies outside -32768 to
            // 32767. Without a result the field stays unchanged and the setter answers false.
            const auto n = controls::integer_argument(v, std::numeric_limits<Integer>::min(),
                                                      std::numeric_limits<Integer>::max());
            if (n) c.*field = static_cast<Integer>(*n);
            return n.has_value();
          },
          {}, 0};
}

// The entry declares zero arguments, so the body receives only the control and the argument span
// is ignored.
Member<QueryControl> method(int dispid, std::string_view name, std::function<FormValue(QueryControl&)> body) {
  return {dispid, name, {}, {}, [body](QueryControl& c, std::span<const FormValue>) { return body(c); }, 0};
}

FormValue answer(std::int16_t n) { return FormValue::integer(n); }

}  // namespace

const controls::MemberTable<QueryControl>& query_control_members() {
  // Built on the first call and shared by every later one, so the returned reference stays valid
  // until the program ends.
  static const controls::MemberTable<QueryControl> table({
      text_property(1, "User", &QueryControl::User),
      text_property(2, "Passwd", &QueryControl::Passwd),
      text_property(3, "ConnStr", &QueryControl::ConnStr),
      text_property(4, "Nomefile", &QueryControl::nomefile),
      text_property(5, "Errore", &QueryControl::errore),
      text_property(6, "TestoDal", &QueryControl::TestoDal),
      text_property(7, "Host", &QueryControl::Host),
      integer_property(8, "Stato", &QueryControl::Stato),
      text_property(9, "CoLista", &QueryControl::CoLista),
      text_property(10, "Database", &QueryControl::Database),
      text_property(11, "Tabelle", &QueryControl::Tabelle),
      integer_property(12, "Colonne", &QueryControl::Colonne),
      integer_property(13, "Righe", &QueryControl::Righe),
      integer_property(14, "Tipo", &QueryControl::Tipo),
      method(15, "Connessione", [](QueryControl& c) { return answer(c.Connessione()); }),
      method(16, "Disconnessione", [](QueryControl& c) { return answer(c.Disconnessione()); }),
      method(17, "Send", [](QueryControl& c) { return answer(c.Send()); }),
      method(18, "Exec", [](QueryControl& c) { return answer(c.Exec()); }),
      method(19, "DispErr", [](QueryControl& c) { return answer(c.DispErr()); }),
      {20, "Dati", {}, {},
       [](QueryControl& c, std::span<const FormValue> args) {
         constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
         constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
         // Reading both arguments relies on the count of 2 that closes this entry. The full 32-bit
         // range is let through, so row 0, the current row, and positions outside the table reach
         // Dati.
         const auto row = controls::integer_argument(args[0], kMin, kMax);
         const auto col = controls::integer_argument(args[1], kMin, kMax);
         // When either argument gives no integer, the answer is an Empty value and Dati is not
         // called.
         return row && col ? c.Dati(*row, *col) : FormValue{};
       },
       2},
      method(21, "Next", [](QueryControl& c) { c.Next(); return FormValue{}; }),
      method(22, "Previous", [](QueryControl& c) { c.Previous(); return FormValue{}; }),
      method(23, "Execute", [](QueryControl& c) { c.Execute(); return FormValue{}; }),
      method(24, "ExecR", [](QueryControl& c) { return FormValue::long_integer(c.ExecR()); }),
      method(25, "CleanCache", [](QueryControl& c) { c.CleanCache(); return FormValue{}; }),
      // The control paints nothing, so a repaint has nothing to do.
      method(-550, "Refresh", [](QueryControl&) { return FormValue{}; }),
      method(-552, "AboutBox", [](QueryControl& c) { c.AboutBox(); return FormValue{}; }),
  });
  return table;
}

}  // namespace brenvox::corvinde
