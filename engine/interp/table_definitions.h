// The data-definition statements on tables: CREATE TABLE, DROP and RENAME
// of catalog objects, and ALTER TABLE. Each handler starts at the
// statement's first token; it answers 0 when the statement is done (sent,
// or an error raised), or the DBMS connection to which the whole statement
// goes as text when its database keeps no client-side dictionary.
#pragma once

#include <cstdint>

namespace brenvox {

/* CREATE [VIRTUAL] TABLE name ( column {, column} ) */
std::uintptr_t compile_create_table();

}  // namespace brenvox
