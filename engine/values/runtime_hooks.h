// What the value code needs of the parts of the run time that are built on
// top of it: raising a program's errors, the assertion routine, cursor
// reference counts and locally held large objects. The session layer, the
// cursor layer and the large-object store install their routines here; the
// dataserver and tests may install their own.
#pragma once

#include <cstdint>

#include "engine/base/error_codes.h"
#include "engine/envstore/store_errors.h"

namespace brenvox {

struct RuntimeHooks {
  // Raises a run-time error or warning of the running program, with up to
  // one argument text for the message. Null: the error is only recorded.
  void (*raise)(ErrorCode code, const char* text) = nullptr;
  // Internal error: expression text, source name, line.
  void (*assertion)(const char* expression, const char* source, int line) = nullptr;
  // A CURSOR value's data is a cursor handle; copying adds a reference,
  // freeing drops one (the cursor layer frees the state, or the API cursor
  // holding its last reference, at zero).
  void (*cursor_add_ref)(std::uint32_t cursor) = nullptr;
  void (*cursor_drop_ref)(std::uint32_t cursor) = nullptr;
  // Local large objects (the large-object store fills these): one more or
  // one less use; a new object with one use (0 and the error out when none
  // can be made); range reads and writes, answering 0 or an error word.
  void (*lob_add_use)(std::uint32_t handle) = nullptr;
  void (*lob_release)(std::uint32_t handle) = nullptr;
  std::uint32_t (*lob_create)(ErrorCode& error) = nullptr;
  ErrorWord (*lob_read_range)(std::uint32_t handle, std::uint32_t offset, std::uint32_t length,
                              std::uint8_t* buffer) = nullptr;
  ErrorWord (*lob_write_range)(std::uint32_t handle, std::uint32_t offset, std::uint32_t length,
                               const std::uint8_t* data) = nullptr;
  // Long values whose bytes the dataserver holds (the remote transfer fills
  // this): length bytes from offset of the value the descriptor designates.
  ErrorWord (*remote_long_read)(const std::uint8_t* descriptor, std::uint32_t offset,
                                std::uint32_t length, std::uint8_t* buffer) = nullptr;
};

void set_runtime_hooks(const RuntimeHooks& hooks);
const RuntimeHooks& runtime_hooks();

// Raises through the installed routine and remembers the code and text as
// the last raised error of this thread.
void value_raise(ErrorCode code, const char* text = nullptr);
ErrorCode last_raised_code();
const char* last_raised_text();
void clear_last_raised();

void value_assert_failed(const char* expression, const char* source, int line);

}  // namespace brenvox
