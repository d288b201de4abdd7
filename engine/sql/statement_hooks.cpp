// The statement hook table, filled once by the interpreter.
#include "engine/sql/statement_hooks.h"

namespace brenvox {

namespace {
StatementHooks g_hooks;
}  // namespace

void set_statement_hooks(const StatementHooks& hooks) { g_hooks = hooks; }
const StatementHooks& statement_hooks() { return g_hooks; }

}  // namespace brenvox
