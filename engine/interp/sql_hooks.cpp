// What the SQL layer's statement handlers reach up for: the running
// statement's tokens, operands and name operands, its errors, and the
// argument stack, frames and procedure calls a trigger program runs on.
#include "engine/interp/sql_hooks.h"

#include "engine/builtins/cursor_functions.h"
#include "engine/interp/arguments.h"
#include "engine/interp/cursor_statements.h"
#include "engine/interp/declarations.h"
#include "engine/interp/execute.h"
#include "engine/interp/frames.h"
#include "engine/interp/interp.h"
#include "engine/interp/object_names.h"
#include "engine/interp/operands.h"
#include "engine/interp/procedures.h"
#include "engine/interp/raise.h"
#include "engine/session/session.h"
#include "engine/sql/statement_hooks.h"

namespace brenvox {

// Gives the SQL layer its way back into the interpreter: a local StatementHooks record is filled
// with function pointers and handed to set_statement_hooks as the last step. Most entries are the
// interpreter's own functions, so a statement handler that calls through the table runs the same
// code as the interpreter. The few lambdas capture nothing and look up engine() or the current
// session on each call, so they answer with the state at the time of the call, not at
// installation.
void install_sql_hooks() {
  StatementHooks h;
  h.token = [] { return engine().interp.token; };
  // Writes the very field that h.token reads, so a position set here is what the next h.token call
  // returns.
  h.set_token = [](const std::uint8_t* token) { engine().interp.token = token; };
  h.node = [] { return engine().interp.node; };
  h.line = [] { return engine().interp.line; };
  h.skip_token = skip_token;
  h.current_token_kind = current_token_kind;
  h.current_token_sub = current_token_sub;
  h.parse_type_keyword = parse_type_keyword;
  h.fetch_operand_value = fetch_operand_value;
  h.fetch_int_operand = fetch_int_operand;
  h.fetch_string_operand = fetch_string_operand;
  h.get_argument = get_argument;
  h.eval_name_operand = eval_name_operand;
  h.fetch_user_name_operand = fetch_user_name_operand;
  h.error_location = error_location;
  h.raise_error_full = raise_error_full;
  h.raise_error = raise_error;
  h.raise_error_text = raise_error_text;
  h.raise_error_two_texts = raise_error_two_texts;
  h.find_cursor_symbol = find_cursor_symbol;
  h.active_cursor = active_cursor;
  h.argument_push = argument_push;
  h.argument_drop_to_base = argument_drop_to_base;
  h.is_dal_procedure = is_dal_procedure;
  h.call_dal_procedure = call_dal_procedure;
  // The limit is inclusive: a count equal to kMaxNestedPrograms still answers true, and one more
  // answers false.
  h.may_nest_program = [] { return program_frame_count(current_session()) <= kMaxNestedPrograms; };
  h.push_program_frame = push_program_frame;
  h.queue_transaction_request = queue_transaction_request;
  h.store_row_value = store_row_value;
  set_statement_hooks(h);
}

}  // namespace brenvox
