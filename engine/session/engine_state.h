// The engine's process-wide state: one object, constant-initialised, that
// every layer from the session layer up keeps its process-wide state in and
// that a test resets by assigning a fresh one. Per-session state lives in
// the session record (session.h). Touched only on the thread that holds the
// busy flag, except the flag itself.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/base/error_codes.h"

namespace brenvox {

struct SessionRecord;
struct SymbolSpace;
struct SymbolFrame;
struct SymbolRecord;
struct StatementNode;
struct ProcedureCodeEntry;
struct DatabaseRegistryState;
struct KeptTableFacts;
struct KeptInserts;
struct KeptStatements;
struct CursorHandleTable;
struct PageCache;
struct LargeObjectStore;
namespace net {
struct ProtocolLayerState;
struct SocketWatchLists;
struct TcpDriverState;
struct MemDriverState;
}  // namespace net

struct ApiErrorRecord {
  std::uint8_t item_consumed;
  std::uint8_t detailed;
  std::int16_t origin;
  ErrorCode code;
  std::int16_t code2;
};

// The busy flag: the tag of the thread inside the library, or 0. A reset
// clears it like any other field.
struct BusyFlag {
  std::atomic<std::uintptr_t> owner{0};

  BusyFlag() = default;
  BusyFlag(const BusyFlag& other) : owner(other.owner.load()) {}
  BusyFlag& operator=(const BusyFlag& other) {
    owner.store(other.owner.load());
    return *this;
  }
};

// The top frame when there is none, so that a lookup reads a serial
// without a test (symbols.h).
extern const SymbolFrame symbol_no_frame;

// The current symbol space and what cached lookups depend on (see
// SymbolCache in symbols.h): the epoch moves whenever a global table
// changes or another space becomes current; a frame's serial changes
// whenever its symbols do. Epoch zero is never current, so a zeroed cache is
// empty.
struct SymbolState {
  SymbolSpace* space = nullptr;
  const SymbolFrame* top = &symbol_no_frame;
  std::uint64_t globals_epoch = 1;
  std::uint64_t serial_clock = 0;
  // Freed frames and symbol records kept for the next call's parameters.
  SymbolFrame* spare_frames = nullptr;
  unsigned spare_frame_count = 0;
  SymbolRecord* spare_symbols = nullptr;
  unsigned spare_symbol_count = 0;
};

// The interpreter's position in the current session's program.
struct InterpState {
  std::uint16_t line = 0;
  const std::uint8_t* token = nullptr;  // position in the current code stream
  StatementNode* node = nullptr;
  std::uint32_t stop = 0;
  std::uint32_t nested = 0;
};

// Which session's format block, at which change, the running copy holds,
// and the clock that numbers the changes.
struct RunningFormatState {
  const SessionRecord* owner = nullptr;
  std::uint64_t generation = 0;
  std::uint64_t clock = 0;
};

// Shared procedure bodies, by hash of name and code (procedure_code.h).
constexpr std::uint32_t kProcedureCodeBuckets = 221;

struct EngineState {
  SessionRecord** table = nullptr;
  std::int16_t table_size = 0;
  std::int16_t open_count = 0;
  std::int16_t high_water = 0;
  SessionRecord* current = nullptr;
  SessionRecord* system_session = nullptr;
  ApiErrorRecord fallback{};
  std::uint32_t library_options = 7;
  bool attached = false;
  bool engine_running = false;
  std::int32_t turn_index = 0;
  BusyFlag busy;

  SymbolState symbols;
  InterpState interp;
  RunningFormatState running_format;
  ProcedureCodeEntry* procedure_code[kProcedureCodeBuckets] = {};

  // The protocol layer, the socket wait and the drivers (engine/net/), each
  // made on first use; the signal descriptor the ipc driver watches, or -1.
  net::ProtocolLayerState* protocol_layer = nullptr;
  net::SocketWatchLists* socket_watch = nullptr;
  net::TcpDriverState* tcp_driver = nullptr;
  net::MemDriverState* mem_driver = nullptr;
  int ipc_watched_fd = -1;
  // Connections whose replies wait to be handled, by number, oldest first
  // (connection_manager.h).
  std::uint32_t ready_head = 0;
  std::uint32_t ready_tail = 0;

  // The open-database registry (session_databases.h), made on first use,
  // and the version the last changed dictionary took: versions are never
  // reused, so a version names one state of one dictionary.
  DatabaseRegistryState* database_registry = nullptr;
  std::uint64_t last_dictionary_version = 0;
  // The access facts of tables read lately, by dictionary version.
  KeptTableFacts* kept_table_facts = nullptr;
  // INSERT statements kept compiled, by text, open database and
  // dictionary version (engine/sql/kept_inserts.h).
  KeptInserts* kept_inserts = nullptr;
  // SELECT, UPDATE and DELETE statements kept compiled, by text and
  // operand types (engine/sql/kept_statements.h).
  KeptStatements* kept_statements = nullptr;

  // Cursor handles, the page cache and large objects (engine/cursors/),
  // each made on first use.
  CursorHandleTable* cursor_handles = nullptr;
  PageCache* page_cache = nullptr;
  LargeObjectStore* large_objects = nullptr;
  // The cursor API's check numbers and clock (api_cursors.h).
  std::uint16_t xcl_check_counter = 0;
  std::uint32_t (*xcl_clock)() = nullptr;
};

inline constinit EngineState g_engine_state{};
inline EngineState& engine() { return g_engine_state; }
inline SessionRecord* current_session() { return g_engine_state.current; }

}  // namespace brenvox
