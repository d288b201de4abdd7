// The session record and program frames; the engine's process-wide state
// is in engine_state.h.
#pragma once

#include <cstdint>

#include "engine/apilog/api_log.h"
#include "engine/base/error_codes.h"
#include "engine/compiler/driver.h"
#include "engine/localfiles/file_slots.h"
#include "engine/messages/error_record.h"
#include "engine/session/engine_state.h"
#include "engine/session/symbols.h"
#include "engine/values/format_params.h"
#include "engine/values/value.h"

namespace brenvox {

struct OutputItem;
struct ArgumentStack;
struct DbmsConnection;
struct RequestRecord;
struct OpenDatabaseEntry;
struct XclCursorTable;
struct XclConversionTable;

// Session states.
constexpr std::int32_t kStateIdle = 1001;
constexpr std::int32_t kStateRunning = 1002;
constexpr std::int32_t kStateWaiting = 1003;
constexpr std::int32_t kStateReplied = 1004;

// Run flags.
constexpr std::uint32_t kRunCallerWaits = 1;
constexpr std::uint32_t kRunReturnOnWait = 2;
constexpr std::uint32_t kRunOneBudget = 4;
constexpr std::uint32_t kRunStopRequested = 8;
// Error-control flags share the word.
constexpr std::uint32_t kErrCtlDatabase = 16;
constexpr std::uint32_t kErrCtlPrivilege = 32;
constexpr std::uint32_t kErrCtlConversion = 64;
constexpr std::uint32_t kErrCtlRuntime = 128;
constexpr std::uint32_t kErrCtlAll = 256;

struct ProgramFrame {
  char name[32];
  std::uint32_t continuation;      // the last typed item asked to be continued
  // Submitted text chain (compile.text), its compiled list (compile.first)
  // and the lexer state of its compilation.
  CompileFrame compile;
  SubmittedText** last_link;       // the link that holds the last chunk
  std::uint32_t last_capacity;     // text bytes the last chunk has room for
  StatementNode* first_statement;
  StatementNode* return_node;      // where the caller continues (EXECUTE)
  ProgramFrame* next;              // the frame below
};

// Output conversion of one DAL type.
struct OutputConversion {
  std::uint32_t mode;    // 1 unchanged, 2 convert, 4 procedure, 8 text with "$NULL"
  TypeWord target;
  SymbolRecord* procedure;  // mode 4: the conversion procedure (kind flag 128)
};

struct SessionRecord {
  char user[32];
  char password[12];
  std::int32_t state;
  std::uint32_t start_tick;
  std::int16_t slot;

  ErrorRecord error;  // the last error and the program's final error
  // The statement about to run when a reply raised a warning (a
  // conversion's on the dataserver): replies are read as the next
  // statement begins, and that statement's start leaves the warning in
  // $sqlcode instead of clearing it.
  const StatementNode* reply_warning_node;

  ProgramFrame* frames;     // top of the running program's frame stack
  ProgramFrame* submitted;  // the next program, built by CLSend/CLSendItem
  StatementNode* current_node;

  SymbolSpace symbols;
  ArgumentStack* arguments;
  std::uint32_t operand_counter;
  std::uint32_t run_flags;
  ApiErrorRecord api;

  // Value slots of $sqlcode and $sqlcode2 (null before the built-ins exist).
  ValueRecord** sqlcode;
  ValueRecord** sqlcode2;
  // Value slots of the system variables that every statement request reads
  // and its reply sets, found once instead of by name per request (null
  // before the built-ins exist).
  ValueRecord** lock_timeout;
  ValueRecord** abort_time;
  ValueRecord** row_locking;
  ValueRecord** rows_affected;

  // Control parameters.
  std::uint32_t option_word;
  std::uint16_t option_cp8;
  std::uint8_t option_cp11;
  std::uint8_t option_cp12;
  FormatParameterBlock format;
  std::uint64_t format_generation;  // changes whenever format changes

  void (*message_callback)(void*);
  void* message_user_data;

  OutputItem* output_first;
  OutputItem* output_last;
  OutputConversion conversion[28];  // by DAL type number 1..27

  ApiLog api_log;  // the API call log, null while logging is off
  LocalFileSlots files;  // the program's open local files, closed with the session

  // The session's DBMS connections (newest first) and its current one.
  DbmsConnection* connections;
  DbmsConnection* current_connection;

  // The session's open databases (newest first), its current one, and the
  // one the running statement works on (session_databases.h).
  OpenDatabaseEntry* databases;
  OpenDatabaseEntry* current_database;
  OpenDatabaseEntry* statement_database;

  // The request exchange: the queue (its head is the request in progress)
  // and the inline buffers that small requests and replies use.
  RequestRecord* request_head;
  RequestRecord* request_tail;
  alignas(8) std::uint8_t inline_request[80];
  alignas(8) std::uint8_t inline_reply[152];
  // The heap reply buffer of a released request, kept for the next
  // request whose reply takes that size (null: none).
  std::uint8_t* spare_reply;
  std::uint32_t spare_reply_size;

  // The cursor API's cursors and the caller's conversion routines (absent
  // until the first of each; engine/cursors/api_cursors.h, api_conversions.h).
  XclCursorTable* api_cursors;
  XclConversionTable* xcl_conversions;
};

// Option word fields.
inline unsigned cp_text_options(const SessionRecord* s) { return (s->option_word >> 16) & 0xFF; }   // CP5
inline unsigned cp_zero_trim(const SessionRecord* s) { return (s->option_word >> 8) & 0xFF; }      // CP3
inline bool cp_swap_timestamp(const SessionRecord* s) { return (s->option_word >> 28) & 1; }       // CP4 = 0
inline bool cp_packed_decimal(const SessionRecord* s) { return ((s->option_word >> 24) & 0xF) == 1; }  // CP6
inline bool cp_cursor_output(const SessionRecord* s) { return (s->option_word >> 31) & 1; }        // CP15

// Makes the session current, with its symbols.
void set_current_session(SessionRecord* s);

}  // namespace brenvox
