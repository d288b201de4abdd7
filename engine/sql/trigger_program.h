// Row triggers: a change statement on a table for which the running program
// has a procedure "on_insert_", "on_update_" or "on_delete_" followed by the
// table's name runs inside a small generated program of its own frame. It
// reads the affected rows before the change into one cursor, runs the
// statement, reads the rows as the dataserver stored them into another
// cursor and calls the procedure with both; without an open transaction it
// runs between a BEGIN and a COMMIT of its own.
#pragma once

#include <cstdint>
#include <string>

#include "engine/sql/query_catalog.h"
#include "engine/values/symbol_cache.h"
#include "engine/wire/statement_records.h"

namespace brenvox {

struct OpenDatabaseEntry;
struct SymbolRecord;

// The DAL procedure that triggers on the statement's kind (UPDATE, DELETE,
// INSERT) over the table as the statement names it, or null.
SymbolRecord* trigger_procedure(std::uint8_t statement_kind, const sql::CatalogTable& table);

// The name of that procedure with its lookup, kept where one statement
// runs again and again (a kept INSERT): the same name then costs a few
// compares while no symbol it depends on changed.
struct TriggerLookup {
  std::string name;
  SymbolCache cache{};
};
TriggerLookup trigger_lookup(std::uint8_t statement_kind, const sql::CatalogTable& table);
SymbolRecord* trigger_procedure(TriggerLookup& lookup);

// Pushes the frame of the trigger program around the compiled statement,
// which it takes over; returning is the cursor symbol of an INSERT ...
// RETURNING (or null), which receives the row when the INSERT runs. True
// with the frame on top (the interpreter goes on at its first statement),
// false after raising (no frame left behind).
bool emit_trigger_calls(SymbolRecord* procedure, const OpenDatabaseEntry* database, const sql::CatalogTable& table,
                        StatementRecord statement, SymbolRecord* returning);

// Statement handler of a trigger program's steps (node kind 27).
struct StatementNode;
StatementNode* node_trigger_step();

// Lets freed trigger steps release their program.
void install_trigger_hooks();

}  // namespace brenvox
