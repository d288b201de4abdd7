/*
 * Turns an error code into session state and decides whether the running program survives it. Most
 * raise functions only shape their arguments for raise_common, which records the error through
 * set_error_full and then lets finish_error act on it. That order matters, because finish_error
 * takes the code from the session record and not from a parameter. A stop rolls back open
 * transactions, makes the session idle and sets the interpreter's stop flag, which running code
 * tests.
 */
#include "engine/interp/raise.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/interp/cursor_statements.h"
#include "engine/interp/interp.h"
#include "engine/net/request_exchange.h"
#include "engine/session/session.h"
#include "engine/session/session_errors.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

// Once finish_error has made the session idle, later errors are located at 0.
std::uint16_t error_location() {
  SessionRecord* s = current_session();
  if (s && s->frames && s->state != kStateIdle) return engine().interp.line;
  return 0;
}

void set_error_full(ErrorCode code, std::int16_t code2, std::uint16_t line, std::int16_t origin,
                    const char* text1, const char* text2, const char* text3) {
  session_record_error(code, code2, line, origin, text1, text2);
  const std::size_t n1 = text1 ? std::strlen(text1) : 0;
  const std::size_t n2 = text2 ? std::strlen(text2) : 0;
  const std::size_t n3 = text3 ? std::strlen(text3) : 0;
  // A detail record is needed only for a third text or a text of 32 characters or more: 31
  // characters stay in the short record, 32 do not. Null texts count as empty.
  if (n3 == 0 && n1 < 32 && n2 < 32) return;
  session_error_detail(text1, text2, text3);
}

// Tests single codes first, then ranges that include their lower end: -12060 is a database error,
// -12061 a privilege error and -12000 has no class. A code without a class, such as -12600, can be
// masked only by kErrCtlAll.
std::uint32_t error_class_flag(ErrorCode c) {
  switch (c) {
    case -10211: case -923: case -601: case -407: case -913: case -803: case -10105:
      return kErrCtlDatabase;
    case -551: case -552: case -922:
      return kErrCtlPrivilege;
    case -413: case -10026: case -10002: case -103:
      return kErrCtlConversion;
    case -10004: case -10016: case -10020: case -10202: case -508: case -10021: case -10022:
      return kErrCtlRuntime;
    default:
      break;
  }
  if (c >= -12060 && c < -12000) return kErrCtlDatabase;
  if (c >= -12100 && c < -12060) return kErrCtlPrivilege;
  if (c >= -12140 && c < -12100) return kErrCtlConversion;
  if (c >= -12160 && c < -12140) return kErrCtlRuntime;
  return 0;
}

namespace {
// Overwrites four bytes in place without checking the type, so the cell must already hold a 4-byte
// integer. A missing slot or cell is ignored.
void set_int_cell(ValueRecord** slot, std::int32_t v) {
  ValueRecord* cell = slot ? *slot : nullptr;
  if (!cell) return;
  cell->null = 0;
  std::memcpy(cell->data(), &v, 4);
}
}  // namespace

// Needs a current session, which it does not check for.
int finish_error(bool masking_allowed) {
  SessionRecord* s = current_session();
  const ErrorCode c = s->error.code;
  // Done before masking is considered, so the program can read the code of an error that did not
  // stop it. Codes 99 and 100 both show as 100 with a second code of 0.
  if (s->sqlcode) {
    if (c == 99 || c == 100) {
      set_int_cell(s->sqlcode, 100);
      set_int_cell(s->sqlcode2, 0);
    } else {
      set_int_cell(s->sqlcode, c);
      set_int_cell(s->sqlcode2, s->error.code2);
    }
  }
  if (c > 0) return 0;
  if (masking_allowed) {
    if (s->run_flags & kErrCtlAll) return 0;
    const std::uint32_t cls = error_class_flag(c);
    if (cls && (s->run_flags & cls)) return 0;
  }
  s->error.final_error = c;
  global_cursors_release();
  rollback_open_transactions();
  deselect_pending_releases(0);
  s->state = kStateIdle;
  engine().interp.stop = 1;
  return 1;
}

// Unlike raise_common, uses line and origin exactly as given, needs a current session and leaves
// the origin alone after a stop.
int raise_error_full(ErrorCode code, std::int16_t code2, std::uint16_t line, std::int16_t origin,
                     const char* text1, const char* text2, const char* text3) {
  set_error_full(code, code2, line, origin, text1, text2, text3);
  return finish_error(true);
}

namespace {
int raise_common(ErrorCode code, std::int16_t code2, std::uint16_t line, const char* t1, const char* t2) {
  SessionRecord* s = current_session();
  // Without a session nothing is recorded and the answer is 0, the same as for a masked error.
  if (!s) return 0;
  set_error_full(code, code2, line ? line : error_location(), s->error.origin, t1, t2, nullptr);
  const int stopped = finish_error(true);
  // The origin recorded above was carried over from the previous error; after a stop it is reset
  // so that the next error does not inherit it.
  if (stopped) s->error.origin = kOriginClient;
  return stopped;
}
ErrorCode low(std::int32_t packed) { return static_cast<ErrorCode>(packed & 0xFFFF); }
// The narrowing cast restores the sign: a high half of 0xFFFE becomes -2.
std::int16_t high(std::int32_t packed) { return static_cast<std::int16_t>((packed >> 16) & 0xFFFF); }
}  // namespace

int raise_error_at(std::int32_t packed, std::uint16_t line, const char* t1, const char* t2) {
  return raise_common(low(packed), high(packed), line, t1, t2);
}
int raise_error(ErrorCode code) { return raise_common(code, 0, 0, nullptr, nullptr); }
int raise_error_packed(std::int32_t packed) { return raise_common(low(packed), high(packed), 0, nullptr, nullptr); }
int raise_error_text(ErrorCode code, const char* text) { return raise_common(code, 0, 0, text, nullptr); }
int raise_error_text2(std::int32_t packed, const char* text) {
  return raise_common(low(packed), high(packed), 0, text, nullptr);
}
int raise_error_two_texts(ErrorCode code, const char* t1, const char* t2) {
  // A missing first text moves the second into its place, so the first position is filled when
  // either is given.
  return t1 ? raise_common(code, 0, 0, t1, t2) : raise_common(code, 0, 0, t2, nullptr);
}
int raise_error_number(ErrorCode code, long number) {
  // Room for the longest 64-bit value, 20 characters with its sign, and the terminator.
  char text[24];
  std::snprintf(text, sizeof text, "%ld", number);
  return raise_common(code, 0, 0, text, nullptr);
}

// Asking for 0 bytes gets 1, so null means failure only. Callers must still test for null, because
// a masked error lets the program run on.
void* alloc_or_raise(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) raise_error(err::kOutOfMemory);
  return p;
}
void* zalloc_or_raise(std::size_t size) {
  void* p = std::calloc(1, size ? size : 1);
  if (!p) raise_error(err::kOutOfMemory);
  return p;
}

}  // namespace brenvox
