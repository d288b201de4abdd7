// The blocks of rows (reply kind 4) that the test verb sends, so that the
// client's cursors can be tested with real bytes: well-formed blocks of one
// INTEGER column "n" under a cursor description, pages of an open statement,
// and blocks that break one rule each. Only servers that allow the test
// verb send them.
#pragma once

#include <string>

#include "dataserver/server/reply_writer.h"

namespace dataserver {

class ServerConnection;

// The reply of variant for the cursor name (see the table in the source);
// an unknown variant is a syntax error.
Reply test_row_block(ServerConnection& connection, const std::string& cursor, const std::string& variant);

}  // namespace dataserver
