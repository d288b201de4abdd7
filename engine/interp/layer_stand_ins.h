// The services of the SQL layer and of the request exchange that the
// sessions and the interpreter call, beside the DBMS connections of the net
// layer. Neither exists yet in this build: the calls below fail cleanly (an
// SQL statement raises -10114 "Function not implemented", a release has
// nothing to release).
#pragma once

#include <cstdint>

#include "engine/net/dbms_connections.h"
#include "engine/values/value_errors.h"

namespace brenvox {

struct SessionRecord;
struct DbmsConnection;

// Requests and replies on connections.
void rollback_open_transactions();
void deselect_pending_releases(int n);
void request_discard_all();
void reply_wait_poll(DbmsConnection* connection, int near_end);
void reply_dispatch(int mode);
void conn_send_break_for_request(SessionRecord* s);
std::int16_t cl_idle_poll(int mode);

// Cursors and large objects.
void global_cursors_release();
void xcl_cursor_expire();
void xcl_cursor_free_all();
ErrorCode page_cache_init();
void page_cache_clear();
void lob_reset_slots();
void lob_close_all();

// Statements passed through to a dataserver as text.
void statement_to_server(DbmsConnection* connection);

// The handler that stands for every SQL, dictionary and connection
// statement: raises -10114 and answers 0.
std::uintptr_t sql_statement_unavailable();

}  // namespace brenvox
