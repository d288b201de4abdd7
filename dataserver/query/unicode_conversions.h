// Conversions to and from UNICODE in a translated query.
#pragma once

#include <optional>

#include "dataserver/query/translation_parts.h"

namespace dataserver::query {

// The value converted as DAL's value library converts it, where either side
// is UNICODE (nullopt otherwise): to and from texts, binaries and long
// values, cut to a sized target with the library's warning; any other type
// refused as the library refuses it.
std::optional<SqlValue> unicode_converted(const SqlDialect& dialect, const SqlValue& value, brenvox::TypeWord to);

}  // namespace dataserver::query
