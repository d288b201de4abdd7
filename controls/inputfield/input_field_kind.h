// The input field as a kind of control that form definitions name
// ("input_field"), with its design properties, so that a program's forms
// load their fields from data.
#pragma once

#include "controls/inputfield/shared_state.h"
#include "platform/forms/control_kinds.h"

namespace brenvox::fendrix {

// Every field the registry makes shares `shared`, which must outlive them.
// A definition sets the properties in its order; `default` applies the
// default text as creation does, so it comes after the others.
void add_input_field_kind(forms::ControlKindRegistry& registry, FieldSharedState& shared);

}  // namespace brenvox::fendrix
