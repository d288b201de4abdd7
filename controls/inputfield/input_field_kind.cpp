/*
 * Registers a factory and a set of property rules under the name "input_field", so that a form can
 * be filled from data. The factory adds an InputField to the form it is given and ties it to the
 * shared state. Each property rule then takes the typed value out of the variant and hands it to a
 * setter of that field.
 */
#include "controls/inputfield/input_field_kind.h"

#include "controls/inputfield/input_field.h"
#include "platform/forms/form.h"

namespace brenvox::fendrix {

namespace {

using forms::PropertyRule;
using forms::PropertyValue;
using forms::ValueType;

// `V` must be the C++ type the variant holds for `type`, since std::get throws on any other. The
// cast to InputField is unchecked, so a rule made here belongs only in the entry whose `make`
// builds InputFields.
template <class V, class Setter>
PropertyRule rule(ValueType type, Setter setter) {
  return {type, {}, [setter](forms::Control& c, const PropertyValue& v, const forms::PictureSource&) {
            (static_cast<InputField&>(c).*setter)(std::get<V>(v));
          }};
}

}  // namespace

void add_input_field_kind(forms::ControlKindRegistry& registry, FieldSharedState& shared) {
  forms::ControlKindEntry entry;
  // Captured by reference: the lambda outlives this call inside the registry.
  entry.make = [&shared](forms::Form& form, std::string name, int index) -> forms::Control& {
    return form.add<InputField>(std::move(name), index, shared);
  };
  entry.properties["tipo"] = rule<int>(ValueType::integer, &InputField::set_tipo);
  entry.properties["lunghezza"] = rule<int>(ValueType::integer, &InputField::set_lunghezza);
  entry.properties["decimali"] = rule<int>(ValueType::integer, &InputField::set_decimali);
  entry.properties["picture"] = rule<std::string>(ValueType::text, &InputField::set_picture);
  entry.properties["obbligatorio"] = rule<bool>(ValueType::flag, &InputField::set_obbligatorio);
  entry.properties["range"] = rule<std::string>(ValueType::text, &InputField::set_range);
  entry.properties["perc_stat"] = rule<int>(ValueType::integer, &InputField::set_perc_stat);
  entry.properties["codice"] = rule<std::string>(ValueType::text, &InputField::set_codice);
  entry.properties["decodifica"] = rule<std::string>(ValueType::text, &InputField::set_decodifica);
  entry.properties["nome"] = rule<std::string>(ValueType::text, &InputField::set_nome);
  entry.properties["maiuscolo"] = rule<bool>(ValueType::flag, &InputField::set_maiuscolo);
  entry.properties["ordinamento"] = rule<std::string>(ValueType::text, &InputField::set_ordinamento);
  entry.properties["auto"] = rule<bool>(ValueType::flag, &InputField::set_auto_complete);
  entry.properties["identifier"] = rule<bool>(ValueType::flag, &InputField::set_identifier);
  // The text has to be stored before apply_default reads it.
  entry.properties["default"] = {ValueType::text, {}, [](forms::Control& c, const PropertyValue& v, const forms::PictureSource&) {
                                   auto& field = static_cast<InputField&>(c);
                                   field.set_default_text(std::get<std::string>(v));
                                   field.apply_default();
                                 }};
  registry.add("input_field", std::move(entry));
}

}  // namespace brenvox::fendrix
