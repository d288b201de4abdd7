// The names of the SQL functions the dataserver registers on every SQLite
// handle that runs translated statements, where SQLite's own rules differ
// from DAL's. The SQLite dialect writes them; the query layer registers them.
#pragma once

namespace dataserver {

constexpr const char* kQuotientFunction = "dal_quotient";
constexpr const char* kRemainderFunction = "dal_remainder";
constexpr const char* kPadFunction = "dal_pad";  // (text, characters): blanks up to that length

}  // namespace dataserver
