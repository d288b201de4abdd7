// Statement compilers of the DAL statements proper: assignment and
// UNDECLARE, control flow, procedures, calls and RETURN.
#pragma once

namespace brenvox {

// Assignment (name = value; name++; name--), also after SET and LOCAL.
void compile_assignment();
// What follows an assignment's name: "= value", "++" or "--"; anything
// else is a syntax error. Also FOR's init and step parts.
void compile_assignment_operator();
// SET: a database variable (SET VARIABLE) or an assignment.
void compile_set();
void compile_undeclare();

void compile_if();
void compile_while();
void compile_do();
// FOR: sends FOR EACH on, anything but "(" after FOR is a syntax error.
void compile_for();
void compile_switch();
void compile_break();
void compile_continue();
void compile_label();
void compile_goto();

// [GLOBAL] PROCEDURE ... END PROCEDURE name;
void compile_procedure();
// [CALL] name [( values )] [RETURNING names];
void compile_call_statement();
void compile_return();

}  // namespace brenvox
