// INSERT ... VALUES statements kept compiled between executions. A loop
// that runs the same INSERT text compiles it once: later executions take
// the kept shape (change_statements.h) and fill in their values. A kept
// statement is found again only for the same text, on the same open
// database (an id no later open reuses) whose dictionary is at the same
// version; any definition, a dictionary that was fetched again (and with
// it the user's rights), closing or opening the database, or another
// current database makes the next execution compile afresh. Statements
// whose names come from operands are never kept, nor statements that
// failed. The engine state holds the list until library shutdown.
#pragma once

#include "engine/sql/dictionary_catalog.h"
#include "engine/sql/search_condition.h"
#include "engine/wire/statement_records.h"

namespace brenvox::sql {

// Compiles the INSERT at the reader into out, or fills in the kept shape
// of an earlier compile of the same text; false after raising (or, for a
// pass-through database, without raising: see the catalog).
bool compile_insert_kept(SqlCompiler& c, DictionaryCatalog& catalog, StatementRecord& out);

// Frees every kept statement (at library shutdown).
void forget_kept_inserts();

}  // namespace brenvox::sql
