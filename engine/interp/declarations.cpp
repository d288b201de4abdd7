// Declarations, UNDECLARE, assignment, RETURNING, the ERROR statement and
// the transaction statements. Each reads its statement's code stream from
// the token pointer and takes its values from the argument stack.
#include "engine/interp/declarations.h"

#include "engine/compiler/keywords.h"
#include "engine/interp/arguments.h"
#include "engine/interp/dbms_statements.h"
#include "engine/interp/expression_plans.h"
#include "engine/interp/interp.h"
#include "engine/base/error_codes.h"
#include "engine/interp/operands.h"
#include "engine/interp/raise.h"
#include "engine/net/dbms_connections.h"
#include "engine/net/request_exchange.h"
#include "engine/session/session.h"
#include "engine/session/call_frames.h"
#include "engine/session/symbols.h"
#include "engine/values/runtime_hooks.h"
#include "engine/values/value_lifetime.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/reply_message.h"
#include "engine/wire/transaction_request.h"

namespace brenvox {

namespace {

constexpr std::uint32_t kVariableKinds = kSymOwnsRoutine | kSymWritable;

bool at(std::uint8_t kind) { return current_token_kind() == kind; }

bool at_global() { return at(tok::kSecondary) && engine().interp.token[1] == sec::kGlobal; }

// The value after "=" (borrowed), or null when no "=" follows. *computed
// tells whether the value is one the statement's operands computed.
ValueRecord* initial_value(bool* computed) {
  *computed = false;
  if (!at(tok::kAssign)) return nullptr;
  skip_token();
  *computed = at(tok::kValuePlaceholder);
  return fetch_operand_value(1);
}

// Walks "name [= value] {, name [= value]}" and declares each name. False
// when a value is not an operand or an error stopped the walk.
template <typename Declare>
bool declare_names(Declare declare) {
  bool operands_only = true;
  while (at(tok::kName) && !engine().interp.stop) {
    const char* name = skip_token_payload();
    const bool assigned = at(tok::kAssign);
    bool computed = false;
    ValueRecord* value = initial_value(&computed);
    operands_only = operands_only && (computed || !assigned);
    declare(name, value, computed);
    if (!at(tok::kComma)) return operands_only && !engine().interp.stop;
    skip_token();
  }
  return false;
}

// A declaration statement of locals as its first run read it.
constexpr std::uint32_t kMaxPlannedLocals = 16;
struct PlannedLocal {
  char name[kNameBuffer];  // the symbol's name, hash its hash
  std::uint32_t hash;
  bool initial;  // "= value": the statement's next operand
  LocalShapeStep step;
};
struct DeclarationPlan {
  TypeWord type;
  std::uint32_t count;
  std::uint32_t initial_count;  // the locals with an initial value
  PlannedLocal locals[kMaxPlannedLocals];
};

// Locals declared in a call's frame are worth a plan: its later calls
// declare them again.
bool in_call_frame() {
  const SymbolSpace* space = current_symbols();
  return space && space->top && space->top->parameter_frame;
}

// Gives the statement being run the plan of what its first run read, when
// every later run reads the same: a statement of the program, with no line
// marker past its start and a type that takes no operand.
void plan_declaration(TypeWord type, const PlannedLocal* locals, std::uint32_t count, std::uint16_t line) {
  StatementNode* n = engine().interp.node;
  if (!n || n->plan || n->kind != node::kStatement || engine().interp.line != line || !expression_plans_enabled())
    return;
  n->plan = new_declaration_plan(sizeof(DeclarationPlan));
  if (!n->plan) return;
  auto* plan = static_cast<DeclarationPlan*>(declaration_plan_bytes(n->plan));
  plan->type = type;
  plan->count = count;
  for (std::uint32_t i = 0; i < count; ++i) {
    plan->locals[i] = locals[i];
    if (locals[i].initial) ++plan->initial_count;
  }
}

}  // namespace

std::uintptr_t exec_declare_variables() {
  const std::uint16_t line = engine().interp.line;
  const bool global = at_global();
  if (global) skip_token();
  const TypeWord type = parse_type_keyword(true);
  if (!type) return 0;
  const bool fixed_type = current_session()->operand_counter == 0;
  PlannedLocal locals[kMaxPlannedLocals];
  std::uint32_t count = 0;
  const bool plain = declare_names([&](const char* name, ValueRecord* value, bool computed) {
    if (global || !in_call_frame()) {
      symbol_declare(global, name, kVariableKinds, type, value, nullptr);
      return;
    }
    PlannedLocal local{};
    copy_name31(local.name, name);
    local.hash = name_hash(local.name);
    local.initial = computed;
    frame_declare_local(local.name, local.hash, kVariableKinds, type, LocalInitial{value, nullptr}, local.step);
    if (count < kMaxPlannedLocals) locals[count] = local;
    ++count;
  });
  if (plain && fixed_type && count > 0 && count <= kMaxPlannedLocals) plan_declaration(type, locals, count, line);
  return 0;
}

namespace {

// Declares the plan's locals; scalar, when given, is the one initial value.
StatementNode* declare_planned(StatementNode* n, DeclarationPlan* plan, const ScalarArgument* scalar) {
  engine().interp.node = n;
  engine().interp.line = n->line;
  // A replaced local must not leave an operand pointing at its value.
  argument_copy_borrowed(current_session()->arguments);
  std::uint32_t operand = 0;
  for (std::uint32_t i = 0; i < plan->count && !engine().interp.stop; ++i) {
    PlannedLocal& local = plan->locals[i];
    LocalInitial initial{nullptr, nullptr};
    // Taken rather than borrowed: the local keeps the value itself.
    if (local.initial && scalar) initial.scalar = scalar;
    else if (local.initial) initial.record = get_argument(operand++, 0);
    frame_declare_local(local.name, local.hash, kVariableKinds, plan->type, initial, local.step);
  }
  argument_drop_to_base();
  return n->next;
}

}  // namespace

StatementNode* run_planned_declaration(StatementNode* n, void* plan) {
  return declare_planned(n, static_cast<DeclarationPlan*>(plan), nullptr);
}

bool declaration_takes_one_value(void* plan) { return static_cast<DeclarationPlan*>(plan)->initial_count == 1; }

StatementNode* run_planned_declaration_of(StatementNode* n, void* plan, const ScalarArgument& value) {
  return declare_planned(n, static_cast<DeclarationPlan*>(plan), &value);
}

std::uintptr_t exec_declare_cursors() {
  const bool global = at_global();
  if (global) skip_token();
  skip_token();  // CURSOR
  declare_names([&](const char* name, ValueRecord* value, bool) {
    if (symbol_declare_object(global, name, 0) && value) symbol_assign(global, name, value);
  });
  return 0;
}

std::uintptr_t exec_undeclare() {
  skip_token();  // UNDECLARE
  while (at(tok::kName) && !engine().interp.stop) {
    symbol_remove_by_name(skip_token_payload());
    if (!at(tok::kComma)) break;
    skip_token();
  }
  return 0;
}

// "name = ?", "name++" and "name--". The code stream is read the first
// time; when it held no line marker past the statement's start, what it says
// (and so the line of any error) is the same every time, and the node keeps
// it instead.
std::uintptr_t exec_assign() {
  StatementNode* n = engine().interp.node;
  const bool known = n && n->assign_token;
  const std::uint16_t line = engine().interp.line;
  const char* name = known ? n->assign_name : skip_token_payload();
  const std::uint8_t token = known ? n->assign_token : current_token_kind();
  if (token != tok::kAssign && token != tok::kIncrement && token != tok::kDecrement) return 0;
  SymbolRecord* sym = n ? symbol_find_cached(name, n->symbol) : symbol_find(false, name);
  if (!sym) {
    value_raise(err::kNoSuchSymbol, name);
    return 0;
  }
  // Taken rather than borrowed: the variable keeps the value itself instead
  // of a copy.
  ValueRecord* value = nullptr;
  if (token == tok::kAssign) {
    if (known) {
      value = get_argument(current_session()->operand_counter++, 0);
    } else {
      skip_token();
      value = fetch_operand_value(0);
    }
  }
  if (!known && n && engine().interp.line == line) {
    n->assign_name = name;
    n->assign_token = token;
  }
  switch (token) {
    case tok::kAssign: symbol_assign_to(sym, value); break;
    case tok::kIncrement: symbol_increment(sym, 1); break;
    default: symbol_increment(sym, -1); break;
  }
  return 0;
}

std::uintptr_t exec_returning() {
  if (!at(tok::kReturning)) return 0;
  skip_token();
  for (std::uint32_t i = 0; at(tok::kName) && !engine().interp.stop; ++i) {
    const char* name = skip_token_payload();
    // A name for which the call returned no value is left unchanged.
    if (ValueRecord* v = get_argument(i, 0)) symbol_assign(false, name, v);
    if (!at(tok::kComma)) break;
    skip_token();
  }
  return 0;
}

std::uintptr_t exec_error() {
  SessionRecord* s = current_session();
  skip_token();  // ERROR
  if (at(tok::kSemicolon) || at(tok::kEnd)) {
    finish_error(true);
    return 0;
  }
  std::int32_t codes[2] = {0, 0};
  ValueRecord* texts[3] = {nullptr, nullptr, nullptr};  // text3, text1, text2
  unsigned operands = 0;
  bool failed = false;
  while (at(tok::kValuePlaceholder) && operands < 5 && !failed) {
    if (operands < 2) {
      failed = !value_to_int_release(fetch_operand_value(0), &codes[operands]);
    } else {
      ValueRecord* v = get_argument(s->operand_counter, 1);
      const unsigned sc = v ? v->storage() : 0;
      if (v && sc != SC_CHAR && sc != SC_VARCHAR) {
        skip_token();
        ++s->operand_counter;
        raise_error(err::kCharTypeExpected);
        failed = true;
      } else {
        texts[operands - 2] = fetch_string_operand(false);
        failed = texts[operands - 2] == nullptr;
      }
    }
    ++operands;
    if (at(tok::kComma)) skip_token();
  }
  if (!failed) {
    if (operands == 1 && codes[0] == s->error.code) {
      finish_error(true);
    } else {
      auto text = [&](int i) { return texts[i] ? reinterpret_cast<const char*>(texts[i]->data() + 2) : ""; };
      set_error_full(codes[0], static_cast<std::int16_t>(codes[1]), error_location(), s->error.origin,
                     text(1), text(2), text(0));
      finish_error(true);
    }
  }
  for (ValueRecord* t : texts) value_release(t);
  return 0;
}

// BEGIN, COMMIT and ROLLBACK queue their short request on the statement's
// DBMS connection, which tracks whether a transaction is open: a program
// that fails rolls back every connection that has one.
// keyword [WORK | TRANSACTION] [FOR] [connection] ;
std::uintptr_t exec_transaction() {
  skip_token();
  if (at(tok::kWork) || (at(tok::kSecondary) && engine().interp.token[1] == sec::kTransaction)) skip_token();
  if (at(tok::kFor)) skip_token();
  DbmsConnection* c = resolve_statement_connection();
  if (c) queue_transaction_request(c, engine().interp.node->opcode);
  return 0;
}

void queue_transaction_request(DbmsConnection* c, std::uint8_t opcode) {
  if (opcode == op::kBegin && c->in_transaction) return;
  SessionRecord* s = current_session();
  build_transaction_request(opcode, c->request_timeout, s->inline_request);
  if (opcode == op::kBegin) c->in_transaction = true;
  const int sent = request_queue_statement(c, s->inline_request, wire::kInlineReplySize, nullptr);
  if (opcode != op::kBegin && sent) c->in_transaction = false;
}

}  // namespace brenvox
