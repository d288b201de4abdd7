// The services of the SQL layer and of the request exchange that the
// sessions and the interpreter call, beside the DBMS connections of the net
// layer. Neither exists yet in this build: the calls below fail cleanly (an
// SQL statement raises -10114 "Function not implemented", a release has
// nothing to release).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/net/dbms_connections.h"
#include "engine/values/value_errors.h"
#include "engine/wire/row_layout.h"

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
//
// The running statement's result cursor (its INTO cursor or the current
// one) over local rows: the columns, the row length and a row block (empty:
// no rows); with complete clear more rows come later. 1, or 0 after raising.
int make_describe_cursor(std::vector<ColumnDescriptor> columns, std::uint32_t row_length, bool complete,
                         std::vector<std::uint8_t> block);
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
