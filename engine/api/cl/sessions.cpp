/*
 * Keeps the session table and runs the engine from the first session to the last. The first
 * creation starts the engine and, if initialize.dal is found, a system session that runs it; each
 * caller's session then takes a slot, logs in when a host asks for it, copies the system session's
 * globals and runs startup.dal. Scripts and submitted programs both end up as the top frame of a
 * session's stack, in the running state. Many helpers take no session argument, so the functions
 * here set the current session first. Closing the last counted session also tears down the table,
 * the system session and the engine.
 */
#include "engine/api/cl/sessions.h"

#include <string.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "engine/api/cl/store_settings.h"
#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/base/wellknown_files.h"
#include "engine/compiler/keywords.h"
#include "engine/cursors/api_conversions.h"
#include "engine/cursors/api_cursors.h"
#include "engine/cursors/large_objects.h"
#include "engine/cursors/page_cache.h"
#include "engine/cursors/remote_long_values.h"
#include "engine/dictionary/session_databases.h"
#include "engine/envstore/env_store.h"
#include "engine/interp/arguments.h"
#include "engine/interp/builtins.h"
#include "engine/interp/cursor_statements.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/frames.h"
#include "engine/interp/interp.h"
#include "engine/interp/output_statements.h"
#include "engine/interp/output_stream.h"
#include "engine/localfiles/script_file.h"
#include "engine/memory/memory.h"
#include "engine/net/dbms_connections.h"
#include "engine/net/reply_dispatch.h"
#include "engine/net/request_exchange.h"
#include "engine/session/procedure_code.h"
#include "engine/session/session.h"
#include "engine/session/session_errors.h"
#include "engine/session/symbols.h"
#include "engine/sql/dictionary_access_facts.h"
#include "engine/sql/dictionary_catalog.h"
#include "engine/sql/kept_long_conversions.h"
#include "engine/sql/kept_inserts.h"
#include "engine/sql/kept_statements.h"
#include "engine/wire/login_message.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/protocol_errors.h"
#include "platform/clock/clock.h"

namespace brenvox {

namespace {

constexpr std::int16_t kFirstTableSize = 20;
constexpr std::int16_t kTableGrowth = 4;
constexpr std::int16_t kItemMaxOpenDatabases = 322;
constexpr std::uint32_t kStartupBudgetMs = 120000;

// A null source gives an empty string, and text longer than the buffer is cut but still
// terminated.
void copy_text(char* dst, std::size_t size, const char* src) {
  if (!src) src = "";
  std::snprintf(dst, size, "%s", src);
}

void clear_program_error(SessionRecord* s) {
  s->error.final_error = 0;
  s->error.detail.clear();
  s->error.code = 0;
  s->error.code2 = 0;
  s->error.origin = kOriginClient;
}

// Does nothing once the engine runs. engine_running is set last, so after a failure the next
// creation goes through all the steps again.
ErrorCode engine_start() {
  EngineState& e = engine();
  if (e.engine_running) return 0;
  const std::int32_t mem = driver_memory_init();
  if (mem != 0) return static_cast<ErrorCode>(mem & 0xFFFF);
  init_keyword_hash();
  init_dispatch_tables();
  // Bits 256 and 512 of this word decide in session_record_init where the connect text comes from.
  e.library_options = static_cast<std::uint32_t>(env_get_number(169, 7));
  database_registry_start(static_cast<std::uint16_t>(env_get_number(kItemMaxOpenDatabases, 0)));
  const ErrorWord cache = page_cache_init();
  if (cache != 0) return error_code_of(cache);
  lob_reset_slots();
  install_large_object_hooks();
  install_remote_long_hooks();
  e.engine_running = true;
  return 0;
}

// Clearing engine_running at the end makes the next first session go through engine_start again.
void library_shutdown() {
  EngineState& e = engine();
  lob_close_all();
  page_cache_clear();
  database_registry_stop();
  sql::forget_kept_table_facts();
  sql::forget_kept_inserts();
  sql::converted_long_values_forget();
  sql::forget_kept_statements();
  e.engine_running = false;
}

// Reads a script file into the frame's submitted text: 0 or an error.
// Start-up scripts are read like EXECUTE FILE reads its scripts: a missing
// name is looked for under its scrambled "#" twin, and line ends count once.
// A null name is the file id's own name, given as default_name for the twin.
ErrorCode load_script(SessionRecord* s, ProgramFrame* frame, int id, const char* name,
                      const char* default_name) {
  // With the name "initialize.dal" the twin is "#initialize.dal"; with a null name and the default
  // "startup.dal" it is "#startup.dal".
  const std::string twin = std::string("#") + (name ? name : default_name);
  std::string dir, file;
  // The twin is looked for as kFileScript whatever id was asked for, so the twin of a start-up
  // file is searched for among the scripts.
  if (locate_file(nullptr, id, 0, kSearchBoth, nullptr, name, &dir, &file, nullptr, nullptr) != 0 &&
      locate_file(nullptr, kFileScript, 0, kSearchBoth, nullptr, twin.c_str(), &dir, &file, nullptr,
                  nullptr) != 0)
    return err::kCannotExecuteFile;
  std::string text;
  if (!read_script_file(file.c_str(), dir.c_str(), &text)) return err::kCannotExecuteFile;
  return submit_append_text(s, frame, text.data(), static_cast<std::int64_t>(text.size()));
}

// Compiles a script into a new frame on top of the session's stack and
// starts it: 0, or the error (recorded in the session).
ErrorCode start_script(SessionRecord* s, int id, const char* script_name, const char* frame_name) {
  ProgramFrame* frame = new_program_frame(frame_name);
  if (!frame) return err::kOutOfMemory;
  ErrorCode r = load_script(s, frame, id, script_name, frame_name);
  if (r == 0) {
    frame->next = s->frames;
    s->frames = frame;
    r = compile_frame(s, frame);
    if (r != 0) {
      // The frame is already on the stack here, so it is unlinked before it is freed; otherwise
      // s->frames would point to freed memory.
      s->frames = frame->next;
      free_program_frame(frame);
      return r;
    }
    restart_session_program();
    return 0;
  }
  // Loading failed before the frame was pushed, so there is nothing to unlink. The code recorded
  // here is what session_create tests to tell a missing startup script from other errors.
  free_program_frame(frame);
  set_error_code(s->error, r, current_program_name());
  return r;
}

// The result that ends the loop is dropped, so the system session is kept however its script
// finished.
void run_to_end(SessionRecord* s) {
  while (output_wait_item(s, -1) == 0) output_next_item(s, true);
}

void session_close(SessionRecord* s);

// On success the new record is left as the current session; entering it in the table and counting
// it is the caller's job. An error leaves no record behind.
ErrorCode session_record_init(SessionRecord** out, std::int16_t slot, const char* user, const char* password,
                              const char* connect, const char* host, std::int16_t* origin,
                              wire::ResumeToken* resume) {
  EnvHoldScope settings_reads;  // many items are read below
  auto* s = new (std::nothrow) SessionRecord{};
  if (!s) return err::kOutOfMemory;
  *out = s;
  set_current_session(s);
  s->slot = slot;
  s->state = kStateIdle;
  s->start_tick = clock_tick();
  s->symbols.globals = global_symtab_new();
  if (!s->symbols.globals) {
    // Only the bare record exists so far, so it is deleted directly; failures further down go
    // through session_close.
    set_current_session(nullptr);
    delete s;
    *out = nullptr;
    return err::kOutOfMemory;
  }
  set_current_symbols(&s->symbols);
  // kRunOneBudget stays off here; session_create turns it on just before it runs the startup
  // script.
  s->run_flags = (s->run_flags | kRunCallerWaits | kRunReturnOnWait) & ~kRunOneBudget;
  s->format = datetime_format_load(StoreSettings{});
  format_changed(s);
  s->option_word |= 1u << 29;
  control_params_defaults(s);
  output_conversion_defaults(s);
  if (user) copy_name31(s->user, user);
  // A user name that does not fit is refused, not cut to another user's.
  if (user && std::strlen(user) > kNameMax) {
    session_close(s);
    *out = nullptr;
    return err::kNameOrPasswordTooLong;
  }
  if (!register_builtins()) {
    session_close(s);
    *out = nullptr;
    return err::kOutOfMemory;
  }
  std::string connect_text = connect ? connect : "";
  // Bit 256 saves the caller's connect text as item 218. Bit 512 replaces the text used for the
  // login with item 219, or with an empty one if that cannot be read. With both set, the caller's
  // text is saved but not used.
  if ((engine().library_options & 256) && connect) env_put_text(218, connect);
  if (engine().library_options & 512) {
    char item[257];
    connect_text = env_get_text(219, item, sizeof item) == 0 ? item : "";
  }
  if (user && *user && password) copy_text(s->password, sizeof s->password, password);
  // A host asks for a login, which refuses an empty user.
  if (host && *host) {
    bool no_server = false;
    // With this option bit, a host equal to the local host name means no server, and the login is
    // skipped. If item 190 cannot be read, the built-in name is compared instead.
    if (s->option_cp8 & 2) {
      char local_host[43];
      if (env_get_text(190, local_host, sizeof local_host) != 0) copy_text(local_host, sizeof local_host, "QuorvantHost");
      no_server = !names_differ(host, local_host);
    }
    if (!no_server) {
      ErrorCode error = 0;
      bool connected;
      {
        EnvHoldPause during_login;  // the login waits on the server
        connected = dbms_connect(s, s->password, host, s->option_cp12 == 2 ? nullptr : connect_text.c_str(), true,
                                 &error, origin, resume);
      }
      // The login has the password; the session keeps no copy of it.
      explicit_bzero(s->password, sizeof s->password);
      if (!connected) {
        session_close(s);
        *out = nullptr;
        return error;
      }
    }
  }
  clear_program_error(s);
  return 0;
}

// Also called on records that session_record_init has only partly set up, so each step must cope
// with missing pieces. It does not touch the table slot or open_count, which the callers keep in
// step themselves.
void session_close(SessionRecord* s) {
  set_current_session(s);
  dbms_connections_close_all();
  session_reset(s);
  if (s->submitted) free_program_frame(s->submitted);
  s->submitted = nullptr;
  // Cleared before the global table is freed, so no later step can reach through them.
  s->sqlcode = s->sqlcode2 = nullptr;
  s->lock_timeout = s->abort_time = s->row_locking = s->rows_affected = nullptr;
  global_symtab_free(s->symbols.globals);
  s->symbols.globals = nullptr;
  argument_stack_free(s);
  xcl_cursor_free_all();
  sql::converted_long_values_drop(s);
  xcl_conversions_free(s);
  output_drop_all(s);
  apilog_release(s->api_log);
  for (auto& file : s->files.slot) file.reset();
  // No session is current afterwards, so nothing finds the deleted record that way; a caller that
  // goes on working must select another session.
  set_current_session(nullptr);
  forget_spare_reply(s);
  delete s;
}

// The first growth takes its size from item 151, later ones add 4, so a table of 20 becomes 24,
// then 28. The cap of 0x7FFE keeps slot numbers within 16 signed bits.
bool grow_table() {
  EngineState& e = engine();
  const std::int16_t add = e.table_size == 0 ? static_cast<std::int16_t>(env_get_number(151, kFirstTableSize))
                                             : kTableGrowth;
  if (add <= 0 || e.table_size + add > 0x7FFE) return false;
  const std::int16_t size = static_cast<std::int16_t>(e.table_size + add);
  // The old table stays valid if this fails, so e.table is replaced only after the check.
  auto** grown = static_cast<SessionRecord**>(std::realloc(e.table, size * sizeof(SessionRecord*)));
  if (!grown) return false;
  for (std::int16_t i = e.table_size; i < size; ++i) grown[i] = nullptr;
  e.table = grown;
  e.table_size = size;
  if (e.high_water < size) e.high_water = size;
  return true;
}

// System users fill the table from the top, others from the bottom: in an empty table of 20 they
// get slots 19 and 0. A full table grows and is searched again; -1 means it could not grow.
std::int16_t free_slot(bool system_user) {
  EngineState& e = engine();
  for (;;) {
    if (system_user) {
      for (std::int16_t i = static_cast<std::int16_t>(e.table_size - 1); i >= 0; --i)
        if (!e.table[i]) return i;
    } else {
      for (std::int16_t i = 0; i < e.table_size; ++i)
        if (!e.table[i]) return i;
    }
    if (!grow_table()) return -1;
  }
}

// Walk callback: 0 stops the walk and makes session_create fail, anything else goes on. Procedures
// and readable or writable globals are copied; system symbols and the rest are passed over.
int copy_global(SymbolRecord* sym, void*) {
  if (!(sym->kind & kSymSystem) && (sym->kind & kSymOwnsRoutine) && sym->body) {
    // Procedures share the system session's compiled body.
    SymbolRecord* copy = symbol_new(sym->name, sym->kind);
    if (!copy) return 0;
    const char* unit = static_cast<const char*>(sym->handler);
    copy->handler = unit ? strdup(unit) : nullptr;
    copy->parameters = name_chain_copy(sym->parameters);
    copy->returns = word_chain_copy(sym->returns);
    // A null copy is a failure only where the source had something to copy.
    if ((unit && !copy->handler) || (sym->parameters && !copy->parameters) ||
        (sym->returns && !copy->returns)) {
      symbol_free(copy, false);
      return 0;
    }
    // Attached only after the copies above have succeeded, so the failure path frees a symbol that
    // never held the shared code.
    copy->body = sym->body;
    procedure_code_share(static_cast<ProcedureCodeEntry*>(sym->body));
    return symbol_insert(true, copy);
  }
  if ((sym->kind & kSymSystem) || !(sym->kind & (kSymWritable | kSymReadOnly))) return 1;
  return symbol_declare(true, sym->name, sym->kind, sym->type, sym->value ? value_copy(sym->value) : nullptr,
                        nullptr) != nullptr;
}

// Callers lower open_count first, as nothing happens while it is above zero. The system session is
// closed before the engine stops, since closing it still uses cursors and connections. high_water
// is kept.
void release_table_if_unused() {
  EngineState& e = engine();
  if (e.open_count > 0) return;
  std::free(e.table);
  e.table = nullptr;
  e.table_size = 0;
  if (e.system_session) {
    session_close(e.system_session);
    e.system_session = nullptr;
  }
  library_shutdown();
}

// A missing initialize.dal is no error: 0 comes back and there is no system session. Only a failed
// session set-up is reported; a script that does not load or compile still leaves a system
// session.
ErrorCode make_system_session(const char* user, const char* password, const char* connect, const char* host,
                              std::int16_t* origin, wire::ResumeToken* resume) {
  SessionRecord* sys = nullptr;
  bool started = false;
  {
    EnvHoldScope setup_reads;  // locating and loading read many items
    WellknownSearchMemo setup_search;
    std::string dir, file;
    if (locate_file(nullptr, kFileScript, 0, kSearchBoth, nullptr, "initialize.dal", &dir, &file, nullptr, nullptr) != 0)
      return 0;
    const ErrorCode r = session_record_init(&sys, -1, user, password, connect, host, origin, resume);
    if (r != 0) return r;
    started = start_script(sys, kFileScript, "initialize.dal", "initialize.dal") == 0;
  }
  // The store is not held while DAL code runs, which may take long.
  if (started) run_to_end(sys);
  clear_program_error(sys);
  engine().system_session = sys;
  return 0;
}

}  // namespace

SessionRecord* session_at(std::int32_t slot) {
  EngineState& e = engine();
  if (slot < 0 || slot >= e.table_size) return nullptr;
  return e.table[slot];
}

// high_water outlives the table, so ended sessions are still told apart from numbers never in
// range. After a table of 20 is released, slot 3 gives kInvalidSession and slot 25 kSessionRange.
ErrorCode check_session_number(std::int32_t slot) {
  EngineState& e = engine();
  if (slot < 0 || slot >= std::max<std::int32_t>(e.high_water, e.table_size)) return err::kSessionRange;
  return session_at(slot) ? 0 : err::kInvalidSession;
}

ErrorCode session_create(std::int16_t* slot_out, const char* user, const char* password, const char* connect,
                         const char* host, std::int16_t* origin) {
  EngineState& e = engine();
  *origin = kOriginClient;
  // The system session's login proves the caller's password to the server,
  // which answers with a one-time token: the caller's own session logs in
  // on it right after without the password's slow check a second time.
  // Whatever is left of it goes with this call.
  struct Handoff {
    wire::ResumeToken token{};
    ~Handoff() { explicit_bzero(token.data(), token.size()); }
  } handoff;
  // Engine start and a session's set-up read many items of the local store:
  // it is held (opened once) for each stretch of them, never while DAL code
  // runs.
  if (e.open_count == 0) {
    ErrorCode start;
    {
      EnvHoldScope start_reads;
      WellknownSearchMemo start_search;
      start = engine_start();
    }
    if (start != 0) return start;
    const ErrorCode sys = make_system_session(user, password, connect, host, origin, &handoff.token);
    if (sys != 0) {
      // Neither the table nor a system session exists at this point, so only the engine has to be
      // stopped.
      library_shutdown();
      return sys;
    }
  }
  // Held in optionals so that both can end before the startup program runs, while the early
  // returns still release them.
  std::optional<EnvHoldScope> setup_reads(std::in_place);
  std::optional<WellknownSearchMemo> setup_search(std::in_place);
  const bool system_user = is_system_name(user) != 0;
  const std::int16_t slot = free_slot(system_user);
  if (slot < 0) {
    release_table_if_unused();
    return err::kOutOfMemory;
  }
  ++e.open_count;
  SessionRecord* s = nullptr;
  ErrorCode r = session_record_init(&s, slot, user, password, connect, host, origin, &handoff.token);
  if (r != 0) {
    // Lowered before the release call, or the count would keep everything alive. If the very first
    // session fails its login, 1 drops to 0 and the table, system session and engine all go.
    --e.open_count;
    release_table_if_unused();
    return r;
  }
  e.table[slot] = s;
  if (e.system_session) {
    set_current_session(e.system_session);
    SymbolSpace* from = &e.system_session->symbols;
    // copy_global is given no session, so the new one must be current before the walk starts.
    set_current_session(s);
    if (!global_symtab_walk(from->globals, copy_global, nullptr)) {
      // Read before session_close, which deletes s.
      r = s->error.code ? s->error.code : err::kOutOfMemory;
      e.table[slot] = nullptr;
      session_close(s);
      --e.open_count;
      release_table_if_unused();
      return r;
    }
  }
  set_current_session(s);
  const ErrorCode startup = start_script(s, kFileStartup, nullptr, "startup.dal");
  setup_search.reset();
  setup_reads.reset();
  // A startup failure does not fail the creation. The error for a missing script is cleared, any
  // other stays in the session for the caller to read, and the slot is returned either way.
  if (startup == 0) {
    s->run_flags |= kRunCallerWaits | kRunReturnOnWait | kRunOneBudget;
    run_program(kStartupBudgetMs);
  } else if (s->error.code == err::kCannotExecuteFile) {
    clear_program_error(s);
  }
  *slot_out = slot;
  return 0;
}

// A waiting request is broken off first, and if the poll brings its reply, that is dispatched. The
// state is then tested afresh, because these steps can change it, and any program still active is
// ended before cursors, transactions and output are dropped.
void session_reset(SessionRecord* s) {
  set_current_session(s);
  if (s->state == kStateWaiting) {
    conn_send_break_for_request(s);
    reply_wait_poll(nullptr, 0);
    if (s->state == kStateReplied) reply_dispatch(1);
  } else if (s->state == kStateReplied) {
    reply_dispatch(1);
  }
  if (s->state == kStateRunning || s->state == kStateWaiting || s->state == kStateReplied) end_program();
  s->state = kStateIdle;
  global_cursors_release();
  rollback_open_transactions();
  deselect_pending_releases(0);
  request_discard_all();
  output_drop_all(s);
}

// The slot is emptied and the count lowered before the release call, which may free the whole
// table.
ErrorCode end_session(std::int16_t slot) {
  EngineState& e = engine();
  SessionRecord* s = session_at(slot);
  if (!s) return err::kInvalidSession;
  session_close(s);
  e.table[slot] = nullptr;
  --e.open_count;
  release_table_if_unused();
  return 0;
}

ErrorCode select_session_program(SessionRecord* s) {
  set_current_session(s);
  xcl_cursor_expire();
  ProgramFrame* f = s->submitted;
  // A frame without statements, or with just the end node, is freed and refused, and the session's
  // state stays as it was.
  if (!f || !f->first_statement || f->first_statement->kind == node::kEnd) {
    if (f) {
      free_program_frame(f);
      s->submitted = nullptr;
    }
    return err::kNoProgram;
  }
  f->next = s->frames;
  s->frames = f;
  // The stack owns the frame from here on; leaving the pointer set would make session_close free
  // it a second time.
  s->submitted = nullptr;
  clear_program_error(s);
  s->current_node = f->first_statement;
  s->state = kStateRunning;
  return 0;
}

void restart_session_program() {
  SessionRecord* s = current_session();
  clear_program_error(s);
  s->current_node = s->frames ? s->frames->first_statement : nullptr;
  s->state = kStateRunning;
}

// Returns the first non-zero answer of output_wait_item, which is what ended the loop.
std::int16_t drain_session(SessionRecord* s) {
  std::int16_t r;
  while ((r = output_wait_item(s, -1)) == 0) output_next_item(s, true);
  return r;
}

void engine_shutdown_all() {
  EngineState& e = engine();
  // Ending the last session sets table_size to 0, which also ends this loop before the freed table
  // is read again.
  for (std::int16_t i = 0; i < e.table_size; ++i)
    if (e.table[i]) end_session(i);
  release_table_if_unused();
  e.high_water = 0;
  e.fallback = {};
  set_current_session(nullptr);
}

}  // namespace brenvox
