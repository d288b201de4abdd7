// The conversions whose result follows the requesting session's formats
// (a text read as DECIMAL or MONEY, a FLOAT justified into a CHAR) or its
// time zone (a TIMESTAMP as seconds of local time). The client sends what
// they need with each statement request; while a request is answered, the
// session's latest formats are the thread's current ones, and a query that
// needs them without any is refused as before.
#pragma once

#include "engine/wire/session_formats.h"
#include "engine/wire/type_word.h"

namespace dataserver::query {

// Whether converting from to to needs the session's formats or zone.
bool follows_session(brenvox::TypeWord from, brenvox::TypeWord to);

// The formats of the request being answered on this thread, or null.
const brenvox::wire::SessionFormats* current_session_formats();

class SessionFormatsScope {
 public:
  // The formats (null for none) must outlive the scope.
  explicit SessionFormatsScope(const brenvox::wire::SessionFormats* formats);
  ~SessionFormatsScope();
  SessionFormatsScope(const SessionFormatsScope&) = delete;
  SessionFormatsScope& operator=(const SessionFormatsScope&) = delete;

 private:
  const brenvox::wire::SessionFormats* previous_;
};

}  // namespace dataserver::query
