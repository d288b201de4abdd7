/*
 * Fills the current session's error record: errors are stored with the name of the program unit
 * they arose in, and detail texts are packed into one block. Without a current session both
 * recorders do nothing.
 */
#include "engine/session/session_errors.h"

#include <cstring>
#include <vector>

#include "engine/messages/error_record.h"
#include "engine/session/session.h"

namespace brenvox {

const char* current_program_name(bool with_procedure) {
  SessionRecord* s = current_session();
  if (!s) return "<API>";
  if (with_procedure) {
    // A procedure keeps the name of the program that defined it.
    const SymbolRecord* routine = s->symbols.top ? s->symbols.top->routine : nullptr;
    if (routine && (routine->kind & kSymOwnsRoutine) && (routine->kind & kSymRoutineKinds) && routine->handler)
      return static_cast<const char*>(routine->handler);
  }
  if (s->frames) return s->frames->name;
  if (s->submitted) return s->submitted->name;
  return "<API>";
}

void session_record_error(ErrorCode code, std::int16_t code2, std::uint16_t line, std::int16_t origin,
                          const char* text1, const char* text2) {
  SessionRecord* s = current_session();
  if (!s) return;
  record_error(s->error, code, code2, line, origin, text1, text2, current_program_name(true));
}

void session_error_detail(const char* t1, const char* t2, const char* t3) {
  SessionRecord* s = current_session();
  if (!s) return;
  const std::size_t n1 = t1 ? std::strlen(t1) : 0, n2 = t2 ? std::strlen(t2) : 0, n3 = t3 ? std::strlen(t3) : 0;
  // The offsets below are 16 bits wide, so texts too long in total are dropped and the record's
  // detail stays as it was.
  if (n1 + n2 + n3 + 3 > 0xFFFF) return;
  std::vector<std::uint8_t> block(kErrorDetailHead + n1 + n2 + n3 + 3, 0);
  // Each offset skips the earlier texts and their terminators, which the zero-filled block
  // supplies: "ab", "c" and a null text start at 0, 3 and 5, the last reading as empty.
  const std::uint16_t off[3] = {0, static_cast<std::uint16_t>(n1 + 1), static_cast<std::uint16_t>(n1 + n2 + 2)};
  std::memcpy(block.data() + 34, off, 6);
  std::uint8_t* body = block.data() + kErrorDetailHead;
  if (n1) std::memcpy(body, t1, n1);
  if (n2) std::memcpy(body + off[1], t2, n2);
  if (n3) std::memcpy(body + off[2], t3, n3);
  set_error_detail(s->error, std::move(block));
}

}  // namespace brenvox
