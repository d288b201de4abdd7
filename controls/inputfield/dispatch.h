// The input field's members by name, as the forms call them late-bound: a
// small table of the dispatch interface's properties and methods with their
// numbers, reading and writing through the forms' value type. Names match
// without regard to case, as late binding does.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "controls/common/form_value.h"
#include "controls/inputfield/input_field.h"

namespace brenvox::fendrix {

// The number of a member, nothing for a name the field does not have.
std::optional<int> dispid_of(std::string_view name);

// A property's value; nothing for no such property.
std::optional<controls::FormValue> get_property(const InputField& field, std::string_view name);
// Writes a property with its change behaviour; false for no such property
// or a value that is no number where a number is due.
bool put_property(InputField& field, std::string_view name, const controls::FormValue& value);
// Calls a method (`Sel`, `ValidaInput`); its result, Empty for none, or
// nothing for no such method or wrong arguments.
std::optional<controls::FormValue> call_method(InputField& field, std::string_view name,
                                               std::span<const controls::FormValue> arguments);

}  // namespace brenvox::fendrix
