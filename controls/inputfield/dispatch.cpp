/*
 * Reads, writes and calls an input field's members by name, whatever the letter case. Every
 * request looks its name up in one table, whose entries hold a number and, for properties, a
 * getter and a setter built from the field's own member functions. Values pass through as
 * FormValue and are converted on writing, and a conversion that fails leaves the property as it
 * was. Methods have neither getter nor setter and are told apart by their number when called.
 */
#include "controls/inputfield/dispatch.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <utility>

namespace brenvox::fendrix {

using controls::FormValue;

namespace {

using Getter = std::function<FormValue(const InputField&)>;
// False when the value cannot be written to the property.
using Setter = std::function<bool(InputField&, const FormValue&)>;

// The methods' numbers.
constexpr int kSel = 20;
// The table and call_method share these constants, so a method added to the table also needs its
// branch there.
constexpr int kValidaInput = 21;
constexpr int kAboutBox = -552;

// An empty get marks a method: get_property refuses such an entry and call_method refuses the
// others, so a new property must come with a getter.
struct Member {
  int dispid;
  std::string_view name;
  Getter get;  // properties only
  Setter put;
};

// Other kinds are written as they are displayed, so a double 1.5 arrives as "1,5" and Null as an
// empty text.
std::string text_of(const FormValue& v) { return v.kind() == controls::ValueKind::Text ? v.as_text() : display_text(v); }

// Gives nothing when the value is no number or its rounding doesn't fit 32 bits; halves go to the
// even neighbour, so 2.5 is written as 2.
std::optional<std::int32_t> long_of(const FormValue& v) {
  const auto number = controls::to_number(v);
  return number ? controls::round_to_long(*number) : std::nullopt;
}

// Every value has a text form, so a write through this setter always reports success, even for
// Null.
template <class Get, class Set>
Member text_member(int dispid, std::string_view name, Get get, Set set) {
  return {dispid, name, [get](const InputField& f) { return FormValue::text((f.*get)()); },
          [set](InputField& f, const FormValue& v) {
            (f.*set)(text_of(v));
            return true;
          }};
}

// The setter runs only after the conversion succeeded; "12 mc" returns false and the property
// keeps its value.
template <class Get, class Set>
Member long_member(int dispid, std::string_view name, Get get, Set set) {
  return {dispid, name, [get](const InputField& f) { return FormValue::long_integer((f.*get)()); },
          [set](InputField& f, const FormValue& v) {
            const auto n = long_of(v);
            if (n) (f.*set)(*n);
            return n.has_value();
          }};
}

// Any number but 0 sets the flag, so True, which converts to -1, and 5 both turn it on. Null and
// texts that are no numbers are refused.
template <class Get, class Set>
Member flag_member(int dispid, std::string_view name, Get get, Set set) {
  return {dispid, name, [get](const InputField& f) { return FormValue::boolean((f.*get)()); },
          [set](InputField& f, const FormValue& v) {
            const auto n = controls::to_number(v);
            if (n) (f.*set)(*n != 0);
            return n.has_value();
          }};
}

// Built at the first call and kept until the program ends, so the pointers that find returns stay
// valid.
const std::vector<Member>& members() {
  static const std::vector<Member> table = {
      long_member(1, "Tipo", &InputField::tipo, &InputField::set_tipo),
      long_member(2, "Lunghezza", &InputField::lunghezza, &InputField::set_lunghezza),
      long_member(3, "Decimali", &InputField::decimali, &InputField::set_decimali),
      text_member(4, "Picture", &InputField::picture, &InputField::set_picture),
      {5, "Valore", [](const InputField& f) { return f.valore(); },
       [](InputField& f, const FormValue& v) {
         f.set_valore(v);
         return true;
       }},
      text_member(6, "Input", &InputField::input, &InputField::set_input),
      flag_member(7, "Obbligatorio", &InputField::obbligatorio, &InputField::set_obbligatorio),
      text_member(8, "Range", &InputField::range, &InputField::set_range),
      long_member(9, "PercStat", &InputField::perc_stat, &InputField::set_perc_stat),
      text_member(10, "Codice", &InputField::codice, &InputField::set_codice),
      text_member(11, "Decodifica", &InputField::decodifica, &InputField::set_decodifica),
      text_member(12, "Nome", &InputField::nome, &InputField::set_nome),
      text_member(13, "valdecod", &InputField::valdecod, &InputField::set_valdecod),
      long_member(14, "Stato", &InputField::stato, &InputField::set_stato),
      text_member(15, "Ricerca", &InputField::ricerca, &InputField::set_ricerca),
      flag_member(16, "Maiuscolo", &InputField::maiuscolo, &InputField::set_maiuscolo),
      text_member(17, "Default", &InputField::default_text, &InputField::set_default_text),
      text_member(18, "Ordinamento", &InputField::ordinamento, &InputField::set_ordinamento),
      flag_member(19, "Auto", &InputField::auto_complete, &InputField::set_auto_complete),
      {kSel, "Sel", nullptr, nullptr},
      {kValidaInput, "ValidaInput", nullptr, nullptr},
      {kAboutBox, "AboutBox", nullptr, nullptr},
      text_member(-517, "Text", &InputField::text, &InputField::set_text),
      flag_member(-514, "Enabled", &InputField::enabled, &InputField::set_enabled),
  };
  return table;
}

// tolower is undefined for negative values other than EOF, hence the casts for characters above
// 127. Names of different lengths are never equal.
bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return std::tolower((unsigned char)x) == std::tolower((unsigned char)y); });
}

const Member* find(std::string_view name) {
  for (const Member& m : members()) {
    if (same_name(m.name, name)) return &m;
  }
  return nullptr;
}

}  // namespace

std::optional<int> dispid_of(std::string_view name) {
  const Member* m = find(name);
  return m ? std::optional<int>(m->dispid) : std::nullopt;
}

std::optional<FormValue> get_property(const InputField& field, std::string_view name) {
  const Member* m = find(name);
  if (!m || !m->get) return std::nullopt;
  return m->get(field);
}

// False covers an unknown name, a method and a value the property can't take alike; the checks
// stop at the first that fails.
bool put_property(InputField& field, std::string_view name, const FormValue& value) {
  const Member* m = find(name);
  return m && m->put && m->put(field, value);
}

// Nothing means the call wasn't made: an unknown name, a property, a wrong number of arguments or
// one that doesn't convert. A method without a result returns an optional that holds an Empty
// value, so callers can tell the two apart.
std::optional<FormValue> call_method(InputField& field, std::string_view name, std::span<const FormValue> arguments) {
  const Member* m = find(name);
  if (!m || m->get) return std::nullopt;
  if (m->dispid == kSel && arguments.size() == 2) {
    const auto start = long_of(arguments[0]);
    const auto end = long_of(arguments[1]);
    // Both ends have to convert before the selection is touched, so a bad second argument changes
    // nothing.
    if (!start || !end) return std::nullopt;
    field.sel(*start, *end);
    return std::optional<FormValue>(std::in_place);
  }
  if (m->dispid == kAboutBox && arguments.empty()) {
    field.about_box();
    return std::optional<FormValue>(std::in_place);
  }
  if (m->dispid == kValidaInput && arguments.size() == 1) return FormValue::boolean(field.valida_input(text_of(arguments[0])));
  return std::nullopt;
}

}  // namespace brenvox::fendrix
