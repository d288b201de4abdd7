// Statements passed through to a dataserver: the statement's code stream is
// rebuilt as token text with the program's current values in place of its
// placeholders and variables, and queued as a token-text request.
#include "engine/interp/statement_text.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/compiler/codestream.h"
#include "engine/compiler/keywords.h"
#include "engine/compiler/nodes.h"
#include "engine/interp/arguments.h"
#include "engine/interp/interp.h"
#include "engine/interp/node_operands.h"
#include "engine/interp/raise.h"
#include "engine/net/request_exchange.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"
#include "engine/values/litcalc.h"
#include "engine/values/value_lifetime.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/token_text.h"
#include "engine/wire/transaction_request.h"

namespace brenvox {
namespace {

// Appends a qualified name as its parts: "db!owner.name" becomes the name
// tokens db, "!", owner, ".", name; empty parts are left out.
bool append_qualified(CodeStreamBuffer& b, const char* text, std::size_t length) {
  std::string part;
  // Runs one step past the text: at i == length c is 0, which flushes the last part.
  for (std::size_t i = 0; i <= length; ++i) {
    const char c = i < length ? text[i] : 0;
    if (c == '!' || c == '.' || c == 0) {
      if (!part.empty() && !codestream_append_name(b, tok::kName, part.c_str())) return false;
      // A bang is kept even with no part before it, while a dot needs one: "db!.name" gives db,
      // "!", name, the empty owner taking its dot along.
      if (c == '!' && !codestream_append_kind(b, tok::kBang)) return false;
      if (c == '.' && !part.empty() && i < length && !codestream_append_kind(b, tok::kDot)) return false;
      part.clear();
    } else {
      part += c;
    }
  }
  return true;
}

// Converts a copy, so the variable's or argument's own record keeps its type. The VARCHAR data
// starts with a two-byte count, hence the + 2 to reach the characters; text is released only after
// its parts have been appended.
bool append_text_value(CodeStreamBuffer& b, const ValueRecord* v) {
  ValueRecord* text = value_convert(type_word_of(SC_VARCHAR, 0), value_copy(v));
  if (!text) return false;
  const bool ok = append_qualified(b, reinterpret_cast<const char*>(text->data() + 2), counted_length(text->data()));
  value_release(text);
  return ok;
}

// A column or object name: a variable that holds an object name stands
// for that name, a variable of another type for its value, anything else
// for itself.
bool append_name_or_variable(CodeStreamBuffer& b, const char* name) {
  SymbolRecord* symbol = symbol_find(false, name);
  const ValueRecord* v = symbol && !(symbol->kind & (kSymCursor | kSymRoutineKinds)) ? symbol->value : nullptr;
  // A null variable does not count as a value here: the name then goes out as itself.
  if (v && !v->is_null()) {
    if (v->storage() == SC_OBJNAME) return append_text_value(b, v);
    return codestream_append_value(b, v);
  }
  return append_qualified(b, name, std::strlen(name));
}

// Tells the caller whether an error is still to be raised: no_memory leaves that to
// statement_to_server, abandoned does not.
enum class Walk { done, abandoned, no_memory };

// Appends the statement's line, then walks the stream token by token up to kEnd, which is not
// copied. Placeholders take arguments in order of appearance through operand_counter, so with the
// counter at 0 three of them read arguments 0, 1 and 2.
Walk rebuild(CodeStreamBuffer& b, const std::uint8_t* p, std::uint16_t line) {
  SessionRecord* s = current_session();
  if (!codestream_append_line(b, line)) return Walk::no_memory;
  for (; p[0] != tok::kEnd; p += codestream_token_size(p)) {
    bool ok = true;
    switch (p[0]) {
      case tok::kLine:
        ok = codestream_append_line(b, read_u16(p + 1));
        break;
      case tok::kName:
        ok = codestream_append_name(b, tok::kName, reinterpret_cast<const char*>(p + 1));
        break;
      case tok::kObjectName:
      case tok::kColumnName:
        ok = append_name_or_variable(b, reinterpret_cast<const char*>(p + 1));
        break;
      case tok::kObjectPlaceholder: {
        const ValueRecord* v = get_argument(s->operand_counter++, 1);
        if (!v) return Walk::abandoned;
        // A null cannot stand for an object's name, so it ends the walk with an error; a value
        // placeholder below passes its null on.
        if (v->is_null()) {
          raise_error(err::kValueIsNull);
          return Walk::abandoned;
        }
        ok = append_text_value(b, v);
        break;
      }
      case tok::kValuePlaceholder: {
        const ValueRecord* v = get_argument(s->operand_counter++, 1);
        if (!v) return Walk::abandoned;
        ok = codestream_append_value(b, v);
        break;
      }
      default: {
        // Keywords, punctuation and literals go as they are.
        const std::uint32_t n = codestream_token_size(p);
        // n counts the token's code byte, which the reserve call takes separately: of a 5-byte
        // token, 4 bytes are reserved as payload and copied from behind the code.
        std::uint8_t* out = codestream_reserve(b, p[0], n - 1);
        if (out) std::memcpy(out + 1, p + 1, n - 1);
        ok = out != nullptr;
        break;
      }
    }
    if (!ok) return Walk::no_memory;
  }
  return Walk::done;
}

}  // namespace

// Builds the request in one block, header first and tokens behind it, and queues it. Answers 0
// when it fails before queueing, otherwise what request_queue_statement answers.
int statement_to_server(DbmsConnection* connection) {
  SessionRecord* s = current_session();
  if (!connection) {
    raise_error(err::kNoConnection);
    return 0;
  }
  StatementNode* n = engine().interp.node;
  // Must precede rebuild, which numbers the placeholders from this counter.
  s->operand_counter = 0;
  // Zeroed, so header fields that are not set below go out as 0.
  auto* head = static_cast<std::uint8_t*>(std::calloc(1, kStatementHeaderSize));
  if (!head) {
    raise_error(err::kOutOfMemory);
    return 0;
  }
  CodeStreamBuffer b;
  // The buffer starts out holding the header; from here on the block is given up through
  // codestream_free, not through head.
  codestream_wrap(b, head, kStatementHeaderSize);
  // A source statement keeps its code stream in the node's first operand, other kinds in the
  // second.
  const std::uint8_t* stream = n->kind == node::kSourceStatement ? stream_a(n) : stream_b(n);
  const Walk walked = rebuild(b, stream, n->line);
  std::uint32_t length = 0;
  std::uint8_t* message = walked == Walk::done ? codestream_detach(b, &length) : nullptr;
  // Null covers an abandoned walk, a failed append and a failed detach; only the last two still
  // need their error raised.
  if (!message) {
    codestream_free(b);
    if (walked != Walk::abandoned) raise_error(err::kOutOfMemory);
    return 0;
  }
  // The total length is known only once the buffer is detached, so the header is completed last.
  wire::store_u32(message + wire::kRequestLengthOffset, length, wire::host_order());
  message[wire::kRequestFormOffset] = wire::kTokenTextForm;
  const std::uint32_t reply_size = request_size_for_kind(n->opcode, 0);
  return request_queue_statement(connection, message, reply_size, nullptr);
}

}  // namespace brenvox
