// Statement compilers of the SQL, schema, administrative, database and
// server statements. None of them builds an SQL tree: each checks the
// syntax, classifies names (3 name, 5 object name, 7 column name), lifts DAL
// values into value nodes with a placeholder in the stream, and hands the
// statement's tokens to one node; the run time parses the stream again or
// passes its text through to the dataserver.
#pragma once

#include <cstdint>

#include "engine/compiler/driver.h"
#include "engine/compiler/keywords.h"

namespace brenvox {

// Search-condition flags: aggregates allowed, subqueries allowed, and (for
// the FROM clause) FROM may be left out.
namespace sqlflag {
constexpr unsigned kAggregates = 1, kSubqueries = 2, kFromOptional = 4;
}

// Accepts the current token when it has that kind and sub-kind.
inline bool accept_if(std::uint8_t kind, std::uint8_t sub = 0) {
  if (!current_is(kind, sub)) return false;
  compile_accept();
  return true;
}
inline bool accept_secondary(std::uint8_t sub) { return accept_if(tok::kSecondary, sub); }
inline bool current_secondary(std::uint8_t sub) { return current_is(tok::kSecondary, sub); }

// ---- queries and search conditions ----
void sql_select_statement();
void sql_select_list();
bool sql_from_where(unsigned flags);
// [NOT] predicate {AND [NOT] predicate} {OR [NOT] predicate ...}
void sql_search_condition(unsigned flags);
// A value expression: factor with its multiplicative and additive tails.
void sql_value(unsigned flags);
void sql_column_ref();
// SELECT [ALL|DISTINCT] list FROM ... (no ORDER BY, INTO or FOR).
void sql_subquery(unsigned flags);
// A bare token in the current stream (nothing in record mode).
void sql_emit_punct(std::uint8_t kind);

// ---- data change, fetch, transactions, server calls ----
void sql_update_statement();
void sql_delete_statement();
// INSERT [INTO] table [(column, ...)] [VALUES (...) [RETURNING ...] | query];
// without VALUES or a query the row takes every column's default.
void sql_insert_statement();
void sql_fetch_position();
void sql_transaction_tail();
bool sql_try_server_call();
void sql_server_call();

// ---- schema, SERVER and TRANSACTION, EXECUTE ----
void ddl_create_statement();
void ddl_drop_objects(std::uint8_t opcode);
void ddl_alter_statement();
void sql_server_statement(bool is_server);
void compile_execute();
// The CREATE statement's source text: begun with its keyword and the word
// after it (the lexer then stands after that word); taken (malloc'ed, null
// when lost) by the node that stores it.
void ddl_capture_begin(const char* keyword, const char* word);
char* ddl_statement_text();
void ddl_capture_end();

// ---- administrative statements ----
void compile_comment();
void compile_add_user();
void compile_remove_user();
void compile_grant();
void compile_revoke();
void compile_recover();
void compile_drop_group();
void compile_close_dbms();
void compile_close_database();
// Sets bit kUserHadOptions of flags when an option was given; 0 after an error.
constexpr unsigned kUserHadOptions = 1;
int compile_user_options(unsigned& flags);
void compile_privilege();
void compile_name_list();
// Location flags: data location, index location, an INDEX clause given.
constexpr unsigned kLocationData = 1, kLocationIndex = 2, kLocationIndexClause = 4;
void compile_location_clause(unsigned& locations);
int compile_backup_option(unsigned locations, unsigned& options);
int compile_restore_option(unsigned& options);
// Consumes an object-kind word and answers its DROP opcode (op::kDropObject
// for none).
std::uint8_t object_kind_code();

// ---- database, connection, cursor and maintenance statements ----
void compile_open();
void compile_close();
void compile_use();
void compile_describe();
void compile_fetch();
void compile_deselect();
// COMMIT, ROLLBACK, BEGIN with their opcode.
void compile_transaction(std::uint8_t opcode);
// DROP: DATABASE, GROUP, or objects of a kind.
void compile_drop();
// MOUNT, UNMOUNT, RESTORE and BACKUP DATABASE; BACKUP, CHECK, REORG TABLE.
void compile_maintenance();
void compile_suppress_index();
void compile_rename();

}  // namespace brenvox
