// The query control's properties and methods by name and dispatch number,
// as the forms reach them late-bound.
#pragma once

#include "controls/common/member_table.h"
#include "controls/querycontrol/query_control.h"

namespace brenvox::corvinde {

const controls::MemberTable<QueryControl>& query_control_members();

}  // namespace brenvox::corvinde
