// The input field's properties and methods by name and dispatch number, as
// the forms reach them late-bound.
#pragma once

#include "controls/common/member_table.h"
#include "controls/inputfield/input_field.h"

namespace brenvox::fendrix {

const controls::MemberTable<InputField>& input_field_members();

}  // namespace brenvox::fendrix
