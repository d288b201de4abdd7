// The input field's member table: dispatch numbers in the order of its
// dispatch interface, then the stock members. Writing a property runs its
// change behaviour.
#include "controls/inputfield/input_field_members.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace brenvox::fendrix {

namespace {

using controls::FormValue;
using controls::Member;

// Text passes through untouched; a value of another kind becomes whatever display_text makes of
// it, so a text property can take a number or a flag.
std::string text_of(const FormValue& v) { return v.kind() == controls::ValueKind::Text ? v.as_text() : display_text(v); }

// Empty when the value gives no integer in the 32-bit signed range. Callers test this before they
// touch the field.
std::optional<std::int32_t> long_of(const FormValue& v) {
  return controls::integer_argument(v, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
}

// `get` and `set` are member pointers, copied into the two lambdas. The setter reports success for
// any kind of value, because text_of has a text for each. The closing `{}, 0` says that the entry
// has no method and takes no arguments.
template <class Get, class Set>
Member<InputField> text_property(int dispid, std::string_view name, Get get, Set set) {
  return {dispid, name, [get](InputField& f) { return FormValue::text((f.*get)()); },
          [set](InputField& f, const FormValue& v) {
            (f.*set)(text_of(v));
            return true;
          },
          {}, 0};
}

template <class Get, class Set>
Member<InputField> long_property(int dispid, std::string_view name, Get get, Set set) {
  return {dispid, name, [get](InputField& f) { return FormValue::long_integer((f.*get)()); },
          [set](InputField& f, const FormValue& v) {
            const auto n = long_of(v);
            // An unusable value skips the setter and returns false, so the property keeps what it
            // had.
            if (n) (f.*set)(*n);
            return n.has_value();
          },
          {}, 0};
}

template <class Get, class Set>
Member<InputField> flag_property(int dispid, std::string_view name, Get get, Set set) {
  return {dispid, name, [get](InputField& f) { return FormValue::boolean((f.*get)()); },
          [set](InputField& f, const FormValue& v) {
            // Any number other than zero counts as true, so 1 and -1 both switch the flag on. A
            // value with no number is refused and leaves the flag alone.
            const auto n = controls::to_number(v);
            if (n) (f.*set)(*n != 0);
            return n.has_value();
          },
          {}, 0};
}

}  // namespace

const controls::MemberTable<InputField>& input_field_members() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  // Entries with a getter and setter leave the method empty, and methods leave both accessors
  // empty.
  static const controls::MemberTable<InputField> table({
      long_property(1, "Tipo", &InputField::tipo, &InputField::set_tipo),
      long_property(2, "Lunghezza", &InputField::lunghezza, &InputField::set_lunghezza),
      long_property(3, "Decimali", &InputField::decimali, &InputField::set_decimali),
      text_property(4, "Picture", &InputField::picture, &InputField::set_picture),
      {5, "Valore", [](InputField& f) { return f.valore(); },
       [](InputField& f, const FormValue& v) {
         // Handed over without text_of, so the value reaches the field with its own kind; the text
         // helper above would flatten it to a string.
         f.set_valore(v);
         return true;
       },
       {}, 0},
      text_property(6, "Input", &InputField::input, &InputField::set_input),
      flag_property(7, "Obbligatorio", &InputField::obbligatorio, &InputField::set_obbligatorio),
      text_property(8, "Range", &InputField::range, &InputField::set_range),
      long_property(9, "PercStat", &InputField::perc_stat, &InputField::set_perc_stat),
      text_property(10, "Codice", &InputField::codice, &InputField::set_codice),
      text_property(11, "Decodifica", &InputField::decodifica, &InputField::set_decodifica),
      text_property(12, "Nome", &InputField::nome, &InputField::set_nome),
      text_property(13, "valdecod", &InputField::valdecod, &InputField::set_valdecod),
      long_property(14, "Stato", &InputField::stato, &InputField::set_stato),
      text_property(15, "Ricerca", &InputField::ricerca, &InputField::set_ricerca),
      flag_property(16, "Maiuscolo", &InputField::maiuscolo, &InputField::set_maiuscolo),
      text_property(17, "Default", &InputField::default_text, &InputField::set_default_text),
      text_property(18, "Ordinamento", &InputField::ordinamento, &InputField::set_ordinamento),
      flag_property(19, "Auto", &InputField::auto_complete, &InputField::set_auto_complete),
      {20, "Sel", {}, {},
       [](InputField& f, std::span<const FormValue> args) -> std::optional<FormValue> {
         // Indexing relies on the span holding two arguments, which the 2 at the end of this entry
         // declares; change both together. Both are converted before `sel` runs, so a bad second
         // argument cannot leave the selection half moved.
         const auto start = long_of(args[0]);
         const auto end = long_of(args[1]);
         // nullopt marks a call that was refused, while the empty FormValue below marks one that
         // ran and has no result to give.
         if (!start || !end) return std::nullopt;
         f.sel(*start, *end);
         return FormValue{};
       },
       2},
      {21, "ValidaInput", {}, {},
       [](InputField& f, std::span<const FormValue> args) -> std::optional<FormValue> {
         // Text that fails validation is an ordinary False result, not a refused call, so this
         // entry does not return nullopt.
         return FormValue::boolean(f.valida_input(text_of(args[0])));
       },
       1},
      {-552, "AboutBox", {}, {},
       [](InputField& f, std::span<const FormValue>) -> std::optional<FormValue> {
         f.about_box();
         return FormValue{};
       },
       0},
      text_property(-517, "Text", &InputField::text, &InputField::set_text),
      flag_property(-514, "Enabled", &InputField::enabled, &InputField::set_enabled),
  });
  return table;
}

}  // namespace brenvox::fendrix
