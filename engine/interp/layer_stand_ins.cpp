#include "engine/interp/layer_stand_ins.h"

#include "engine/interp/raise.h"

namespace brenvox {

DbmsConnection* dbms_connect(SessionRecord*, const char*, const char*, const char*, ErrorCode* error,
                             std::int16_t* origin) {
  *error = err::kNotImplemented;
  *origin = 2;
  return nullptr;
}
void dbms_connections_close_all() {}
DbmsConnection* connection_find(SessionRecord*, const char*) { return nullptr; }
void rollback_open_transactions() {}
void deselect_pending_releases(int) {}
void request_discard_all() {}
void reply_wait_poll(DbmsConnection*, int) {}
void reply_dispatch(int) {}
void conn_send_break_for_request(SessionRecord*) {}
std::int16_t cl_idle_poll(int) { return 0; }

void global_cursors_release() {}
void xcl_cursor_expire() {}
void xcl_cursor_free_all() {}
ErrorCode page_cache_init() { return 0; }
void page_cache_clear() {}
void lob_reset_slots() {}
void lob_close_all() {}

void statement_to_server(DbmsConnection*) { raise_error(err::kNotImplemented); }

std::uintptr_t sql_statement_unavailable() {
  raise_error(err::kNotImplemented);
  return 0;
}

}  // namespace brenvox
