/*
 * Builds the text and values a client submits into a chain of chunks on a ProgramFrame, then
 * compiles the frame into statements and gives them their plans. Text is gathered in the last
 * chunk, while a typed value opens a chunk of its own that also takes the text sent after it.
 * compile_frame uses up the chain, so the appends must come before it; a cursor fragment compiles
 * into the same frame and leaves the chain alone. The session holds its frames as a linked stack
 * with the newest first.
 */
#include "engine/interp/frames.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/base/error_codes.h"
#include "engine/compiler/statements.h"
#include "engine/compiler/submitted_text.h"
#include "engine/cursors/large_objects.h"
#include "engine/interp/expression_plans.h"
#include "engine/interp/packed_decimal.h"
#include "engine/session/session.h"
#include "engine/session/session_errors.h"
#include "engine/values/long_descriptor.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {

namespace {

class SessionCompile final : public CompileSession {
 public:
  explicit SessionCompile(SessionRecord* s) : s_(s) {}
  // The call names no session; compile_frame and compile_cursor_fragment both make theirs the
  // current one before compiling and put the earlier one back afterwards.
  void record_error(int code, std::uint16_t line, const char* t1, const char* t2) override {
    session_record_error(static_cast<ErrorCode>(code), 0, line, kOriginClient, t1, t2);
  }
  std::uint32_t option_word() const override { return s_->option_word; }

 private:
  SessionRecord* s_;
};

// The largest length a two-byte count can hold. Without the check in extend_value, 65000 + 600
// bytes would be stored with a count of 64.
constexpr std::uint32_t kMaxCounted = 65535;
constexpr std::uint32_t kMaxFixed = 1048575;

// last_link holds the address of the pointer that leads to the last chunk, not of that chunk's own
// next field. It is null while the chain is empty.
SubmittedText* last_chunk(ProgramFrame* f) { return f->last_link ? *f->last_link : nullptr; }

// After chunks A and B, last_link is the address of A's next field, so submit_append_text can move
// B and repair the chain with one store. Only the last chunk may move: last_link would dangle if
// the chunk before it did.
void link_chunk(ProgramFrame* f, SubmittedText* c, std::uint32_t capacity) {
  if (SubmittedText* last = last_chunk(f)) {
    last->next = c;
    f->last_link = &last->next;
  } else {
    f->compile.text = c;
    f->last_link = &f->compile.text;
  }
  f->last_capacity = capacity;
}

// Trailing blanks of a text value are not kept.
std::uint32_t trim_blanks(const std::uint8_t* d, std::uint32_t n) {
  while (n > 0 && (d[n - 1] == ' ' || d[n - 1] == 0)) --n;
  // Zero bytes are dropped like blanks: "ab" followed by a blank and a zero goes from 4 to 2, and
  // a text of blanks alone gives 0.
  return n;
}

// Makes a longer copy and leaves v untouched, so the caller still has the old record when memory
// runs out. The owner mark is carried over because a new record would not have the one
// submit_append_item set.
ValueRecord* grow_value(ValueRecord* v, std::uint32_t new_storage_length) {
  ValueRecord* grown = value_new(type_with_length(v->type, new_storage_length));
  if (!grown) return nullptr;
  std::memcpy(grown->data(), v->data(), v->length() < new_storage_length ? v->length() : new_storage_length);
  grown->owner = v->owner;
  return grown;
}

// Adds a piece to the value of chunk c. The old record is freed only after the grown one is
// filled, so an error leaves the chunk with the value it had.
ErrorCode extend_value(SubmittedText* c, std::uint32_t length, const std::uint8_t* data) {
  ValueRecord* v = c->value;
  const unsigned sc = v->storage();
  ValueRecord* grown = nullptr;
  if (sc == SC_VARBINARY || sc == SC_VARCHAR) {
    const std::uint32_t old = counted_length(v->data());
    if (old + length > kMaxCounted) return err::kItemNotInputType;
    // The storage is the two-byte count plus the bytes: "abc" extended by "de" needs 3 + 2 + 2 =
    // 7, and the new bytes start at offset 5.
    grown = grow_value(v, old + length + 2);
    if (!grown) return err::kOutOfMemory;
    std::memcpy(grown->data() + 2 + old, data, length);
    set_counted_length(grown->data(), static_cast<std::uint16_t>(old + length));
  } else if (sc == SC_BINARY || sc == SC_CHAR) {
    const std::uint32_t old = v->length();
    if (old + length > kMaxFixed) return err::kItemNotInputType;
    grown = grow_value(v, old + length);
    if (!grown) return err::kOutOfMemory;
    std::memcpy(grown->data() + old, data, length);
  } else {  // UNICODE: 16-bit characters with a 16-bit zero at the end
    // Here length counts characters, not bytes. Two characters take 6 bytes with their end zero,
    // so old is 4; three more make 4 + 6 + 2 = 12, and the new text overwrites the former end
    // zero.
    const std::uint32_t old = v->length() >= 2 ? v->length() - 2 : 0;
    grown = grow_value(v, old + 2 * length + 2);
    if (!grown) return err::kOutOfMemory;
    std::memcpy(grown->data() + old, data, 2 * length);
    std::memset(grown->data() + old + 2 * length, 0, 2);
  }
  value_free(v);
  c->value = grown;
  return 0;
}

}  // namespace

ProgramFrame* new_program_frame(const char* name) {
  auto* f = new (std::nothrow) ProgramFrame{};
  if (!f) return nullptr;
  if (name) {
    std::strncpy(f->name, name, sizeof f->name - 1);
    f->name[sizeof f->name - 1] = 0;
  }
  return f;
}

// Clearing last_link matters as much as clearing the text: it may point into a chunk just freed,
// and a null one makes the next append start a new chain.
void free_submitted_text(ProgramFrame* f) {
  submitted_chain_free(f->compile.text);
  f->compile.text = nullptr;
  f->last_link = nullptr;
  f->last_capacity = 0;
}

void free_program_frame(ProgramFrame* f) {
  if (!f) return;
  free_submitted_text(f);
  program_free(f->compile);
  delete f;
}

std::uint32_t program_frame_count(const SessionRecord* s) {
  std::uint32_t n = 0;
  for (const ProgramFrame* f = s->frames; f != nullptr; f = f->next) ++n;
  return n;
}

int push_program_frame(const char* name) {
  ProgramFrame* f = new_program_frame(name);
  if (!f) return 0;
  SessionRecord* s = current_session();
  f->next = s->frames;
  s->frames = f;
  return 1;
}

// Does nothing on an empty stack. The frame is unlinked before it is freed, so the session never
// points at a freed frame.
void pop_program_frame() {
  SessionRecord* s = current_session();
  if (ProgramFrame* top = s->frames) {
    s->frames = top->next;
    free_program_frame(top);
  }
}

ErrorCode submit_append_text(SessionRecord*, ProgramFrame* f, const char* text, std::int64_t length) {
  if (length < 0) length = static_cast<std::int64_t>(std::strlen(text));
  const auto n = static_cast<std::uint32_t>(length);
  SubmittedText* c = last_chunk(f);
  if (!c) {
    c = submitted_text_new(text, n, nullptr);
    if (!c) return err::kOutOfMemory;
    link_chunk(f, c, n);
    return 0;
  }
  // The sum is taken in 64 bits so that it cannot wrap before the comparison; past this check the
  // 32-bit sums below fit.
  if (std::uint64_t{c->length} + n > 0xFFFFFFF0u) return err::kOutOfMemory;
  if (c->length + n > f->last_capacity) {
    // The chunk's text lives in its own block; it grows geometrically so
    // that a program sent in many small pieces is copied a few times only.
    std::uint32_t room = f->last_capacity * 2;
    // Covers a piece larger than the doubled room, a capacity of 0 after a value, and a doubling
    // that wrapped. Capacity 10 with 25 bytes needed gives 25; capacity 100 with 101 needed gives
    // 200.
    if (room < c->length + n) room = c->length + n;
    // Header and text share one block, so both are carried over, with one extra byte for the end
    // zero. On failure the old chunk is still valid and still linked.
    auto* grown = static_cast<SubmittedText*>(std::realloc(c, sizeof(SubmittedText) + room + 1));
    if (!grown) return err::kOutOfMemory;
    // The block may have moved, and the copied text pointer would still refer to the old place.
    grown->text = reinterpret_cast<char*>(grown + 1);
    *f->last_link = grown;
    f->last_capacity = room;
    c = grown;
  }
  std::memcpy(c->text + c->length, text, n);
  c->length += n;
  c->text[c->length] = 0;
  return 0;
}

ErrorCode submit_append_item(SessionRecord* s, ProgramFrame* f, TypeWord type, std::uint32_t length,
                             std::uint32_t flags, const void* data_in) {
  // A NULL item ignores whatever the caller passed as data, and a null data pointer makes the item
  // NULL even without flag 4.
  const auto* data = (flags & 4) ? nullptr : static_cast<const std::uint8_t*>(data_in);
  const bool was_continued = f->continuation != 0;
  // Must follow the read into was_continued, since it replaces the earlier item's state with this
  // one's. A NULL item never counts as continued.
  f->continuation = ((flags & 8) && data) ? 1 : 0;
  const unsigned sc = type_storage(type);
  SubmittedText* last = last_chunk(f);
  // A piece joins the last value only when its storage class is the same and can grow; otherwise
  // it becomes a new value in its own chunk.
  if (was_continued && data && last && last->value && last->value->storage() == sc &&
      (sc == SC_VARBINARY || sc == SC_VARCHAR || sc == SC_BINARY || sc == SC_CHAR || sc == SC_UNICODE)) {
    const ErrorCode r = extend_value(last, length, data);
    if (r == 0 && !f->continuation) log_unfinished_value(s, f);
    return r;
  }
  // Has to run before the new chunk is linked, because it logs the value of the last chunk, which
  // is still the earlier one here.
  log_unfinished_value(s, f);

  ValueRecord* v = nullptr;
  if (!data) {
    if (sc == SC_CURSOR || sc == SC_GENERIC || sc == 0) return err::kSubmittedBinaryType;
    v = value_new_null(type);
  } else {
    switch (sc) {
      case SC_UNICODE:
        v = value_new(type_with_length(type, 2 * length + 2));
        if (v) std::memcpy(v->data(), data, 2 * length);
        break;
      // These classes take their size from the type word and ignore length, so data must hold at
      // least type_length(type) bytes.
      case SC_BINARY: case SC_TIME: case SC_DATE: case SC_BOOLEAN: case SC_UNSIGNED: case SC_SIGNED: case SC_FLOAT:
        v = value_new(type);
        if (v) std::memcpy(v->data(), data, type_length(type));
        break;
      case SC_VARBINARY: case SC_VARCHAR: {
        const std::uint32_t n = sc == SC_VARCHAR ? trim_blanks(data, length) : length;
        v = value_new(type_with_length(type, n + 2));
        if (v) {
          set_counted_length(v->data(), static_cast<std::uint16_t>(n));
          std::memcpy(v->data() + 2, data, n);
        }
        break;
      }
      case SC_OBJNAME: case SC_CSTRING:
        v = value_new(type_with_length(type, length + 1));
        if (v) std::memcpy(v->data(), data, length);
        break;
      case SC_CHAR: {
        v = value_new(type);
        if (v) std::memcpy(v->data(), data, trim_blanks(data, type_length(type)));
        break;
      }
      case SC_TIMESTAMP:
        v = value_new(type);
        if (v) {
          // The swap exchanges the two four-byte halves and keeps the order within each: bytes 0
          // to 3 land at 4 to 7, and 4 to 7 at 0 to 3.
          if (cp_swap_timestamp(s)) {
            std::memcpy(v->data(), data + 4, 4);
            std::memcpy(v->data() + 4, data, 4);
          } else {
            std::memcpy(v->data(), data, 8);
          }
        }
        break;
      case SC_MONEY: case SC_DECIMAL:
        v = value_new(type);
        if (v) {
          std::memcpy(v->data(), data, type_length(type));
          bool valid = true;
          if (cp_packed_decimal(s)) {
            valid = from_trailing_sign(v->data(), type_length(type));
          } else {
            // Each half-byte must be a decimal digit and the first must be 0 or 9: bytes 91 23 in
            // hex pass, 12 34 fail on the leading 1, and 0A fails on the A.
            for (std::uint32_t i = 0; i < type_length(type); ++i)
              if ((v->data()[i] >> 4) > 9 || (v->data()[i] & 0xF) > 9) valid = false;
            const unsigned first = type_length(type) ? v->data()[0] >> 4 : 0;
            valid = valid && (first == 0 || first == 9);
          }
          if (!valid) {
            value_free(v);
            return err::kInvalidBinaryDecimal;
          }
        }
        break;
      case SC_LONGBIN: case SC_LONGCHAR: {
        ErrorCode error = 0;
        const std::uint32_t handle = lob_create(error);
        if (handle == 0) return error;
        const ErrorWord rc = lob_write_range(handle, 0, length, data);
        if (rc == 0) v = value_new_long(sc == SC_LONGBIN);
        // Reached with no value either because the write failed or because the record could not be
        // made; both release the object, and rc tells which error to return.
        if (!v) {
          lob_release(handle);
          return rc != 0 ? error_code_of(rc) : err::kOutOfMemory;
        }
        // The object's one use is the value's.
        long_descriptor_set_local(v->data(), handle, length);
        break;
      }
      default:
        return err::kSubmittedBinaryType;
    }
  }
  if (!v) return err::kOutOfMemory;
  v->owner = kValueConstant;
  SubmittedText* c = submitted_text_new("", 0, v);
  if (!c) return err::kOutOfMemory;
  link_chunk(f, c, 0);
  // A value sent in pieces is logged whole, after its last piece.
  if (s->api_log) s->api_log->value_owed = f->continuation != 0;
  if (!f->continuation) apilog_item(s->api_log.get(), v);
  return 0;
}

void log_unfinished_value(SessionRecord* s, ProgramFrame* f) {
  SubmittedText* last = last_chunk(f);
  if (!s->api_log || !s->api_log->value_owed || !last || !last->value) return;
  // Cleared before logging, so that a value is logged once although several paths call this
  // function.
  s->api_log->value_owed = false;
  apilog_item(s->api_log.get(), last->value);
}

// The text is freed and the statements are planned whether or not compilation succeeded, so after
// an error the program has to be submitted again.
ErrorCode compile_frame(SessionRecord* s, ProgramFrame* frame) {
  SessionRecord* saved = current_session();
  set_current_session(s);
  SessionCompile session(s);
  const int r = dal_compile(session, frame->compile);
  frame->first_statement = frame->compile.first;
  plan_expressions(frame->first_statement);
  // The compilation consumed the submitted text.
  free_submitted_text(frame);
  set_current_session(saved);
  return static_cast<ErrorCode>(r);
}

ErrorCode compile_cursor_fragment(SessionRecord* s, ProgramFrame* frame, const char* cursor_name) {
  SessionRecord* saved = current_session();
  set_current_session(s);
  SessionCompile session(s);
  const int r = compile_fragment(session, frame->compile, cursor_name);
  frame->first_statement = frame->compile.first;
  plan_expressions(frame->first_statement);
  set_current_session(saved);
  return static_cast<ErrorCode>(r);
}

}  // namespace brenvox
