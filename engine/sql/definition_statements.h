// The data-definition statements of tables, domains, keys and indexes,
// DROP and RENAME of any catalog object, and ALTER TABLE. Each handler
// starts at the statement's first token; it answers 0 when the statement
// is done (its request confirmed, or an error raised), or the DBMS
// connection to which the whole statement goes as text when its database
// keeps no client-side dictionary.
#pragma once

#include <cstdint>

namespace brenvox {

/* CREATE [VIRTUAL] TABLE name ( column {, column} ) */
std::uintptr_t compile_create_table();
/* ALTER TABLE table ADD|APPEND [COLUMN] ..., DROP [COLUMN] c, RENAME [COLUMN] c TO n */
std::uintptr_t compile_alter_table();
/* CREATE [PRIMARY] DOMAIN name type {[,] option} | name ( component {, component} ) */
std::uintptr_t compile_create_domain();
/* CREATE {PRIMARY | CANDIDATE} KEY name | CREATE UNIQUE name, ON [COLUMN] table.column */
std::uintptr_t compile_create_key();
/* CREATE INDEX [SUPPRESS ZERO | SUPPRESS NULL] name ON [TABLE | DOMAIN] object [( column {, column} )] */
std::uintptr_t compile_create_index();
/* DROP [kind] name: one handler for every kind; the opcode names the kind
   asked for, or any kind (DROP of an object named without its kind) */
std::uintptr_t exec_drop(std::uint8_t opcode);
template <std::uint8_t Opcode>
std::uintptr_t exec_drop_statement() {
  return exec_drop(Opcode);
}
/* RENAME kind name TO new-name */
std::uintptr_t exec_rename();

}  // namespace brenvox
