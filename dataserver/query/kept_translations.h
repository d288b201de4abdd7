// Translations kept by their tree's shape. A procedure that runs the same
// statement for every customer sends trees that differ only in their
// literals; the first is translated, the rest take its SQL and bind their
// own literals. SELECT, UPDATE and DELETE are kept (an UPDATE or DELETE
// limited to its user's rows is not). A translation is kept with the
// connection's cached catalog and goes with it: any definition, grant or
// domain change, and any write by another connection, makes the next
// statement translate afresh. A translation whose SQL some literal's value
// shaped (a LIKE pattern, BETWEEN bounds, a constant condition, a
// collating sequence) is never kept. Rights are checked on every
// statement as before, on what the translation reads and writes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dataserver/catalog/table_catalog.h"
#include "dataserver/query/change_translator.h"
#include "dataserver/query/kept_records.h"
#include "dataserver/query/query_translator.h"
#include "dataserver/store/backend.h"
#include "dataserver/store/dialect/sql_dialect.h"
#include "engine/wire/packed_literals.h"
#include "engine/wire/query_tree.h"
#include "engine/wire/statement_records.h"

namespace dataserver::query {

// A statement's record as it came, from its first byte, and where its
// literals lie in it: the key of its shape is read off these bytes rather
// than packed again from the tree.
struct PackedShape {
  std::span<const std::uint8_t> record;
  const std::vector<brenvox::wire::LiteralPlace>& literals;
  brenvox::wire::ByteOrder order;
  std::uint32_t base;
};


// What translate_select gives for the query, taken from a kept translation
// when one fits. The query's literals are read and left as they were.
// When it keeps a new translation whose every literal lies in the packed
// record, *literals tells where they lie, in the order the translation
// binds them from.
bool translate_select_kept(store::Connection* db, catalog::TableCache& tables, std::uint32_t database,
                           brenvox::ExprHolder& query, TranslatedQuery* out, TranslationError* error,
                           const SqlDialect& dialect, const PackedShape* packed = nullptr,
                           std::optional<std::vector<KeptLiteral>>* literals = nullptr);

// A kept query's translation found by a request's bytes alone, without
// reading them into a tree: record holds the record from its byte `first`
// on (the bytes before it are the transport's and never sent), and the
// literals lie where an earlier record's did. Bytes equal outside those
// values read as the same tree with other literal values, so the
// translation kept for that tree fits once its key, the bytes with the
// values zeroed, is found with the same literals; false otherwise.
bool translate_select_by_bytes(catalog::TableCache& tables, std::uint32_t database, const SqlDialect& dialect,
                               std::span<const std::uint8_t> record, std::size_t first, std::uint32_t base,
                               brenvox::wire::ByteOrder order, const std::vector<KeptLiteral>& literals,
                               TranslatedQuery* out);

// What translate_change gives for the statement, kept in the same way
// when it is an UPDATE or a DELETE.
bool translate_change_kept(store::Connection* db, catalog::TableCache& tables, std::uint32_t database,
                           brenvox::StatementRecord& statement, const std::string& user_name,
                           TranslatedChange* out, TranslationError* error, const SqlDialect& dialect,
                           const PackedShape* packed = nullptr);

}  // namespace dataserver::query
