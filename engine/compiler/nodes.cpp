/*
 * Allocates statement nodes and releases them along with whatever their kind owns. Freeing a list
 * walks the next links and passes each node to the operand release, which picks the owned operands
 * by kind and then drops the run-time plan. Operands that merely point at other nodes are left
 * alone, because the list walk reaches those nodes itself. Trigger steps are released through a
 * routine kept in one process-wide pointer.
 */
#include "engine/compiler/nodes.h"

#include <cstdlib>
#include <iterator>

#include "engine/compiler/literal.h"
#include "engine/memory/memory.h"

namespace brenvox {

StatementNode* node_new(std::uint16_t line) {
  auto* n = static_cast<StatementNode*>(engine_calloc(1, sizeof(StatementNode)));
  if (n != nullptr) n->line = line;
  return n;
}

namespace {
TriggerStepRelease g_trigger_step_release = nullptr;
}  // namespace

void set_trigger_step_release(TriggerStepRelease release) { g_trigger_step_release = release; }

void node_free_operands(StatementNode& n) {
  StatementNode* first = &n;
  // The operand buffers go back through std::free but nodes and plans through engine_free, so code
  // that fills an owned operand must allocate it with malloc.
  switch (first->kind) {
      case 0:
      case 8:
      case 13:
      case 22:
      case 23:
      case 24:
      case 25:
        std::free(operand_ptr<void>(first->b));
        break;
      case 4:
      case 9:
      case 20:
      case 11:
      case 14:
      case 16:
      case 21:
        std::free(operand_ptr<void>(first->a));
        break;
      case 7:
        std::free(operand_ptr<void>(first->a));
        std::free(operand_ptr<void>(first->b));
        break;
      case 10:
        literal_free(operand_ptr<ValueRecord>(first->a));
        break;
      case node::kTriggerStep:
        if (g_trigger_step_release) g_trigger_step_release(first->a);
        break;
      default:
        break;
  }
  // The node can outlive this call, so no pointer to freed memory may stay in it.
  first->a = first->b = 0;
  engine_free(first->plan);
  first->plan = nullptr;
}

void node_list_free(StatementNode* first) {
  while (first != nullptr) {
    StatementNode* next = first->next;
    node_free_operands(*first);
    engine_free(first);
    first = next;
  }
}

const char* node_kind_name(std::uint8_t kind) {
  static constexpr const char* kNames[] = {
      "statement", "jump",     "jump-unless-true", "case-test",      "procedure",      "end",
      "yield",     "source-statement", "apart-statement", "loop-head", "literal",        "call",
      "return",    "execute",  "variable",         "cursor-column",  "name-or-column", "unary",
      "binary",    "discard",  "cast",             "argument",       "remote",         nullptr,
      "sql",       "database", "switch-head",
  };
  // Kind 23 has a null entry and kind 27 lies past the 27 names, so both give null.
  return kind < std::size(kNames) ? kNames[kind] : nullptr;
}

}  // namespace brenvox
