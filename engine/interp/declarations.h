// Opcode handlers of declarations, UNDECLARE, assignment, RETURNING, the
// ERROR statement and the transaction statements.
#pragma once

#include <cstdint>

namespace brenvox {

std::uintptr_t exec_declare_variables();  // 67
std::uintptr_t exec_declare_cursors();    // 68
std::uintptr_t exec_undeclare();          // 69
std::uintptr_t exec_assign();             // 70
std::uintptr_t exec_returning();          // 71
std::uintptr_t exec_error();              // 90
std::uintptr_t exec_transaction();        // 86, 87, 88

struct StatementNode;
struct ScalarArgument;
// A declaration of locals in a procedure, run from what its first run read
// of its code stream (the plan's bytes): the same names, type and initial
// values, each local declared by frame_declare_local. Answers n's next node.
StatementNode* run_planned_declaration(StatementNode* n, void* plan);
// True when the declaration's one operand is the one initial value of its
// plan: its expression may hand it over as a plain scalar.
bool declaration_takes_one_value(void* plan);
// run_planned_declaration with that one initial value given as a scalar
// instead of on the argument stack.
StatementNode* run_planned_declaration_of(StatementNode* n, void* plan, const ScalarArgument& value);

struct DbmsConnection;
// Queues BEGIN, COMMIT or ROLLBACK (by opcode) on the connection, which
// tracks whether a transaction is open; a BEGIN inside one does nothing.
void queue_transaction_request(DbmsConnection* connection, std::uint8_t opcode);

}  // namespace brenvox
