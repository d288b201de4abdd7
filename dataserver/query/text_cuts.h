// Texts and binaries converted to a shorter sized text or binary in a
// translated query.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dataserver/query/translation_parts.h"

namespace dataserver::query {

// A CHAR or VARCHAR converted to a CHAR or VARCHAR, or a BINARY or VARBIN
// to a BINARY or VARBIN, whose target holds less than the source's type
// may: cut as the value library cuts it, with its warning (12106) for
// each value that loses anything. nullopt where nothing can be cut.
std::optional<SqlValue> text_cut(const SqlDialect& dialect, const SqlValue& value, brenvox::TypeWord to);

// The type to group a column (of type own) by at the grouping node: the
// client's optimizer folds a derived table's conversion of it into the
// reads above the grouping, which then show the cut values. The longest
// such shorter text or binary type; 0 where one of those reads takes the
// column at a type that cuts nothing, or none reads it.
brenvox::TypeWord grouped_read_type(const brenvox::ExprNode& root, const brenvox::ExprNode& grouping,
                                    std::uint16_t table, std::uint16_t column, brenvox::TypeWord own);

}  // namespace dataserver::query
