// The services of the SQL and cursor layers that the sessions and the
// interpreter call. They do not exist yet in this build: the calls below
// fail cleanly (an SQL statement raises -10114 "Function not implemented").
#pragma once

#include <cstdint>
#include <vector>

#include "engine/interp/statement_text.h"
#include "engine/net/dbms_connections.h"
#include "engine/net/reply_dispatch.h"
#include "engine/net/request_exchange.h"
#include "engine/values/value_errors.h"
#include "engine/wire/row_layout.h"

namespace brenvox {

struct SessionRecord;
struct DbmsConnection;

std::int16_t cl_idle_poll(int mode);

// The handler that stands for every SQL, dictionary and connection
// statement: raises -10114 and answers 0.
std::uintptr_t sql_statement_unavailable();

}  // namespace brenvox
