// Which DBMS connection a statement goes to: the one its connection operand
// names, else the session's current one. Under DBMS naming mode 2 the
// default brand's name stands for the current connection.
#pragma once

#include <cstdint>

#include "engine/base/error_codes.h"

namespace brenvox {

struct SessionRecord;
struct DbmsConnection;

// Control parameter 11, the DBMS naming mode: 1 finds every server by
// browsing; 2 lets the default brand's name stand for the current
// connection, and the server lists show only that name.
constexpr std::uint8_t kDbmsNamingLookup = 1;
constexpr std::uint8_t kDbmsNamingDefaultBrand = 2;

// The connection for a statement whose operand names name (null: the
// statement names none); null with the error set when there is none.
DbmsConnection* addressed_connection(SessionRecord* s, const char* name, ErrorCode* error);

}  // namespace brenvox
