// The emitter: statement nodes appended to the list being compiled. In
// record mode or after the first error the owned operands are freed and a
// scratch node stands in for the node.
#include "engine/compiler/emitter.h"

#include "engine/compiler/driver.h"
#include "engine/compiler/expr.h"

namespace brenvox {

namespace {

// Releases what a node that was never linked would own.
void drop_node(std::uint8_t kind, std::uintptr_t a, std::uintptr_t b) {
  // A temporary node carries the operands to node_free_operands, so dropped and linked nodes share
  // one set of ownership rules.
  StatementNode n{};
  n.kind = kind;
  n.a = a;
  n.b = b;
  node_free_operands(n);
}

// Callers can write to the result without a null check. There is one such node for the whole
// compile state, cleared on each call, so nothing stored in it lasts.
StatementNode* scratch() {
  compile_state().dummy = StatementNode{};
  return &compile_state().dummy;
}

// The tail is a blank node already linked into the list. Emitting fills it in and then appends the
// next blank, so n must be saved before node_list_extend moves the tail.
StatementNode* emit_raw(std::uint8_t kind, std::uint8_t opcode, std::uintptr_t a,
                        std::uintptr_t b, bool even_in_record_mode) {
  StatementNode* n = compile_state().tail;
  if ((record_mode() && !even_in_record_mode) || n == nullptr) {
    drop_node(kind, a, b);
    return scratch();
  }
  n->kind = kind;
  n->opcode = opcode;
  n->a = a;
  n->b = b;
  node_list_extend();
  return n;
}

}  // namespace

// A null tail means the list is closed: nothing here reopens it, and emit_raw then drops what it
// is given.
void node_list_extend() {
  CompileState& s = compile_state();
  if (s.tail == nullptr) return;
  if (s.first_error != 0) {
    s.tail = nullptr;
    return;
  }
  StatementNode* fresh = node_new(s.current != nullptr ? current_token().line : 0);
  if (fresh == nullptr) {
    // Closed before the error is reported, so the error path already sees a list that takes no
    // more nodes.
    s.tail = nullptr;
    compile_out_of_memory();
    return;
  }
  s.tail->next = fresh;
  s.tail = fresh;
}

// The test comes before compile_take_stream so that in record mode the tokens stay in the top
// context's stream.
StatementNode* emit_node_expr(std::uint8_t kind, std::uintptr_t attributes, std::uint8_t opcode) {
  if (record_mode() || compile_state().tail == nullptr) return scratch();
  std::uint8_t* stream = compile_take_stream();
  return emit_raw(kind, opcode, attributes, as_operand(stream), false);
}

// A null target is stored as 0, which dump_program shows as "none"; the returned node lets the
// caller set it later.
StatementNode* emit_jump(StatementNode* target) {
  return emit_raw(node::kJump, 0, as_operand(target), 0, false);
}

StatementNode* emit_node_value(std::uint8_t opcode, void* block) {
  return emit_raw(node::kLoopHead, opcode, as_operand(block), 0, false);
}

// The node gets its own copy of the name, made only when the list can take a node.
StatementNode* emit_node_name(const char* name, std::uintptr_t b) {
  if (record_mode() || compile_state().tail == nullptr) return scratch();
  char* copy = name_copy(name);
  if (copy == nullptr) return scratch();
  return emit_raw(node::kCall, 0, as_operand(copy), b, false);
}

StatementNode* emit_node_text(std::uint8_t kind, const char* text) {
  if (text == nullptr || record_mode() || compile_state().tail == nullptr) return scratch();
  char* copy = name_copy(text);
  if (copy == nullptr) return scratch();
  return emit_raw(kind, 0, as_operand(copy), 0, false);
}

StatementNode* emit_node(std::uint8_t kind) { return emit_raw(kind, 0, 0, 0, false); }

// Builds a separate stream and leaves the top context's tokens alone. A null or empty name adds no
// tokens to it.
StatementNode* emit_node_name_expr(std::uint8_t opcode, const char* name) {
  if (record_mode() || compile_state().tail == nullptr) return scratch();
  CodeStreamBuffer b;
  bool ok = true;
  if (name != nullptr && name[0] != '\0')
    ok = codestream_append_kind(b, tok::kInto) && codestream_append_text(b, name);
  std::uint8_t* stream = ok ? codestream_detach(b) : nullptr;
  if (stream == nullptr) {
    // After a failed append the buffer may still hold bytes, and no node has taken them over.
    codestream_free(b);
    compile_out_of_memory();
    return scratch();
  }
  return emit_node_stream(opcode, stream);
}

StatementNode* emit_node_owned(std::uint8_t kind, std::uintptr_t a, std::uintptr_t b) {
  return emit_raw(kind, 0, a, b, false);
}

// Differs from emit_node_owned in that the node is linked even in record mode; only a null tail
// drops it.
StatementNode* emit_node_ptr(std::uint8_t kind, std::uintptr_t a, std::uintptr_t b) {
  return emit_raw(kind, 0, a, b, true);
}

// Takes over the stream in every case: emit_raw either stores it in b or passes it to drop_node.
StatementNode* emit_node_stream(std::uint8_t opcode, std::uint8_t* stream) {
  return emit_raw(node::kApartStatement, opcode, 0, as_operand(stream), false);
}

StatementNode* emit_node_return(std::uint16_t count) {
  return emit_raw(node::kReturn, 0, count, 0, false);
}

}  // namespace brenvox
