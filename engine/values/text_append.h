// Appending to a VARCHAR variable's own record: "t = t + text" without a
// new record and a copy of the whole text for every append.
#pragma once

#include "engine/values/value.h"

namespace brenvox {

// Makes target hold what VARCHAR concatenation of target and right gives,
// byte for byte and with the same type word, as the general operator and an
// assignment to a VARCHAR of undeclared length would leave it. The record's
// block grows by more than it needs, so that a run of appends copies the
// text only now and then. False, with target unchanged, when the general
// path must run: either value NULL, not VARCHAR or shared, right being
// target, a result the general path would truncate or refuse, or no memory.
// Relies on what every VARCHAR record keeps: zeros from the end of its text
// to the end of its type length; keeps it at a cost proportional to the
// bytes appended, not to the text's length.
bool text_append_in_place(ValueRecord* target, const ValueRecord* right);

}  // namespace brenvox
