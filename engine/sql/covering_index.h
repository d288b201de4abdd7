// The covering index: a statement that projects only columns one index
// holds reads that index alone, without fetching the table's rows.
#pragma once

#include "engine/sql/access_facts.h"
#include "engine/wire/query_tree.h"

namespace brenvox::sql {

// When the statement's block projects plain columns of one bare table leaf
// and the first of the table's indexes whose key starts with a projected
// column holds them all, the leaf becomes a read of that index with no
// condition. VARCHAR columns and columns with a collating sequence keep
// the table read: their key form is not the value the statement reads.
void use_covering_index(const AccessFacts& facts, ExprHolder& holder);

}  // namespace brenvox::sql
