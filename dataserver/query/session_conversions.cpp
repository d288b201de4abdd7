/*
 * Tells which conversions depend on the session, and swaps the thread's current formats for the
 * duration of a scope.
 */
#include "dataserver/query/session_conversions.h"

#include "dataserver/store/column_storage.h"
#include "dataserver/store/current_formats.h"

namespace dataserver::query {

bool follows_session(brenvox::TypeWord from, brenvox::TypeWord to) {
  using namespace brenvox;
  const unsigned f = type_storage(from), t = type_storage(to);
  if (is_exact_decimal(to) && (f == SC_CHAR || f == SC_VARCHAR)) return true;
  if (t == SC_CHAR && f == SC_FLOAT) return true;
  return f == SC_TIMESTAMP && (t == SC_SIGNED || t == SC_UNSIGNED);
}

const brenvox::wire::SessionFormats* current_session_formats() { return store::current_formats(); }

// The old formats are saved before the body replaces them, so scopes can nest, provided they end
// in reverse order on the same thread.
SessionFormatsScope::SessionFormatsScope(const brenvox::wire::SessionFormats* formats)
    : previous_(store::current_formats()) {
  store::set_current_formats(formats);
}

SessionFormatsScope::~SessionFormatsScope() { store::set_current_formats(previous_); }

}  // namespace dataserver::query
