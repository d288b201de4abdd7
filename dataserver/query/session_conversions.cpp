#include "dataserver/query/session_conversions.h"

#include "dataserver/store/column_storage.h"

namespace dataserver::query {
namespace {

thread_local const brenvox::wire::SessionFormats* tls_formats = nullptr;

}  // namespace

bool follows_session(brenvox::TypeWord from, brenvox::TypeWord to) {
  using namespace brenvox;
  const unsigned f = type_storage(from), t = type_storage(to);
  if (is_exact_decimal(to) && (f == SC_CHAR || f == SC_VARCHAR)) return true;
  if (t == SC_CHAR && f == SC_FLOAT) return true;
  return f == SC_TIMESTAMP && (t == SC_SIGNED || t == SC_UNSIGNED);
}

const brenvox::wire::SessionFormats* current_session_formats() { return tls_formats; }

SessionFormatsScope::SessionFormatsScope(std::optional<brenvox::wire::SessionFormats> formats)
    : formats_(std::move(formats)), previous_(tls_formats) {
  tls_formats = formats_ ? &*formats_ : nullptr;
}

SessionFormatsScope::~SessionFormatsScope() { tls_formats = previous_; }

}  // namespace dataserver::query
