// The cursor's side of the request exchange: the rows replies that the
// reply dispatch hands over (with a cursor description, they make a new
// cursor state; without one, they add a page to the requesting cursor),
// the page fetch that asks the dataserver for a cursor's next block, and
// the cursor symbols these find by name.
#pragma once

#include <cstdint>

#include "engine/base/error_codes.h"
#include "engine/wire/reply_message.h"

namespace brenvox {

struct RequestRecord;
struct SymbolRecord;

// Takes a rows reply of the request into its cursor. 0, or the code the
// dispatch raises (-12578 without a description for a cursor without
// state, -12569 for rows or a description that disagree with the cursor,
// -10114 for rows of a peer of the other byte order). A lookup failure is
// raised here and answers 0.
ErrorCode cursor_receive_rows(RequestRecord* request, const wire::RowsView& rows);

// Notes on the request's cursor that its page fetch failed with code (the
// reply raised it): the cursor asks for that page no more.
void cursor_page_failed(RequestRecord* request, ErrorCode code);

// Asks the dataserver for the next block of the symbol's cursor. After a
// failed page fetch it asks nothing and fails with that page's error.
enum FetchPage : int {
  kFetchAsked = 1,         // the request is out or queued: the reply brings the rows
  kFetchNothingToAsk = 0,  // no server statement is open: no further rows exist
  kFetchFailed = -1,       // the request could not be made; the failure is raised
};
FetchPage request_fetch_page(SymbolRecord* symbol);

// The cursor symbol of that name, declared when absent; the current
// cursor ($cursor) for a null or empty name. Null after raising -12478
// for a name that is not a cursor, or when it cannot be declared.
SymbolRecord* cursor_symbol_for(const char* name);

// Closes the named cursor (queueing the release of its statement) and
// returns its symbol; null when the lookup failed.
SymbolRecord* cursor_close_by_name(const char* name);

}  // namespace brenvox
