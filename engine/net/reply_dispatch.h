// The reply dispatch: reads the reply of the session's request in progress
// in the session's own slice and turns it into errors, counts, server output
// and rows, then releases the request and sends the next one. What the
// dispatch hands upward (raising a program error, queueing output, filling
// a cursor, naming an open database) goes through the hook table below,
// which the upper layers fill when the engine starts.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/base/error_codes.h"
#include "engine/wire/reply_message.h"

namespace brenvox {

struct RequestRecord;
struct ValueRecord;

struct ExchangeHooks {
  // Records an error of the running program with its origin, line and the
  // two argument texts, and applies error control.
  void (*raise)(ErrorCode code, std::int16_t code2, std::int16_t origin, std::uint16_t line,
                std::string_view text1, std::string_view text2) = nullptr;
  // The line of the statement that runs, 0 outside a program.
  std::uint16_t (*current_line)() = nullptr;
  // Puts the session in "waiting" for a request just sent: 1, or 0 when the
  // program may not wait here (the refusal raised).
  int (*wait_for_reply)() = nullptr;
  // Ends the session's program once it is idle.
  void (*end_program)() = nullptr;
  // Copies the session's format block back to the running one after a poll.
  void (*restore_format)() = nullptr;
  // Queues server output text: takes the malloc'ed reply buffer of length
  // bytes (checked already) whose numbers are in order.
  bool (*queue_server_output)(std::uint8_t* reply, std::uint32_t length, wire::ByteOrder order,
                              std::uint32_t database_id) = nullptr;
  // The cursor layer's receipt of a rows reply; null while there is none.
  ErrorCode (*receive_rows)(RequestRecord* request, const wire::RowsView& rows) = nullptr;
  // The cursor layer's note that the page fetch of a request failed with
  // the code just raised; null while there is none.
  void (*page_failed)(RequestRecord* request, ErrorCode code) = nullptr;
  // The open database of the session's id gets its server number and
  // becomes current: false when the session has no such database.
  bool (*set_database_number)(std::uint32_t database_id, std::uint32_t number) = nullptr;
  // Removes an open database of the session (a failed open, a close).
  void (*remove_database)(std::uint32_t database_id) = nullptr;
};

ExchangeHooks& exchange_hooks();

// Processes the reply of the queue head; with no_next set, it does not send
// the next request (a session being reset or closed).
void reply_dispatch(int no_next);

// Sets the session's $rowsaffected (read-only to programs) in place.
void set_rows_affected(std::int32_t count);

// A new value holding a server output entry, or null with the error
// (-10015 for a type that names no storage, -10112 without memory).
ValueRecord* output_entry_value(const wire::OutputEntry& entry, ErrorCode* error);

// An error word taken from a reply, made negative: a low half of 0 becomes
// -1, a positive one is negated.
ErrorCode reply_error_code(wire::StatusWord word);

}  // namespace brenvox
