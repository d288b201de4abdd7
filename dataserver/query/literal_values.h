// DAL values in their stored form (literals of a packed statement) as the
// backend values they compare with: integers, reals, UTF-8 texts (CHAR
// without its padding), ISO dates and times, blobs, and DECIMAL and MONEY
// as integer counts of their last digit (the key of that count when it is
// a long decimal).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <span>

#include "dataserver/query/query_translator.h"
#include "dataserver/store/dialect/sql_dialect.h"
#include "engine/wire/type_word.h"

namespace dataserver::query {

// The backend value of a stored value of the type; nullopt for a type or
// a value the store cannot hold. Read into
// out, false for those.
std::optional<BoundValue> backend_value(brenvox::TypeWord type, std::span<const std::uint8_t> data);
bool read_backend_value(brenvox::TypeWord type, std::span<const std::uint8_t> data, BoundValue& out);

// A backend value of the type put in the dialect's form: where the dialect
// keeps DECIMAL and MONEY as NUMERIC, a count of the last digit (or its
// key) becomes the decimal text of its true value ("1250" at scale 2 is
// "12.50").
void to_dialect_form(BoundValue& value, brenvox::TypeWord type, const SqlDialect& dialect);

// The value as an SQL literal, for SQL the backend keeps (a view, a
// trigger) where no parameter can be bound: texts quoted with their quotes
// doubled, blobs in the dialect's hexadecimal. nullopt for what a literal
// cannot carry (a text with a zero byte, an infinite or undefined real).
std::optional<std::string> sql_literal(const BoundValue& value, const SqlDialect& dialect = sqlite_dialect());

}  // namespace dataserver::query
