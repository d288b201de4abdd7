// A connection whose client takes this server for a big-endian machine
// (serve --peer-order big): each request is read into this host's order as
// it arrives, and each reply leaves in big-endian order, its rows converted
// by the columns of their statement.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/wire/row_layout.h"

namespace brenvox {
struct InsertRowStatement;
}

namespace dataserver {

namespace catalog {
struct CatalogTable;
}

// False for a request whose layout does not hold.
bool request_from_big_endian(std::vector<std::uint8_t>& message);

// An inserted row, which the client builds in the order it takes to be
// this server's, as this host keeps it: decoded when it travelled encoded,
// its values converted by the table's columns. False when it does not fit
// the table.
bool inserted_row_from_big_endian(brenvox::InsertRowStatement& insert, const catalog::CatalogTable& table);

// The reply in big-endian order; an error reply when its rows cannot be
// converted. Rows take their columns from the reply's description, else
// from the columns their handler named.
std::vector<std::uint8_t> reply_to_big_endian(std::vector<std::uint8_t> reply,
                                              const std::vector<brenvox::ColumnDescriptor>& columns);

}  // namespace dataserver
