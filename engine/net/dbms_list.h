// The server list: the result of DESCRIBE DBMS and DESCRIBE OPEN DBMS, a
// table of 17 text columns (18 with the "order" column in front) built
// directly as a row block of local rows, so that a cursor can take it as
// it stands. Control parameter 8 shapes the names, the column names and
// the options column. The list owns its columns and its block until a
// cursor takes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/wire/row_layout.h"

namespace brenvox {

struct DbmsConnection;
struct SessionRecord;

// Bits of control parameter 8 that shape the list.
namespace dbms_list_bit {
constexpr std::uint16_t kCurrentOpenPseudoName = 0x0020;  // "CurrentOpenDBMS" names the current connection
constexpr std::uint16_t kIdentifierNames = 0x0040;
constexpr std::uint16_t kUnusedColumnNames = 0x0080;
constexpr std::uint16_t kNoServerColumns = 0x0100;  // columns brtype to server stay empty
constexpr std::uint16_t kNameWithProtocol = 0x0400;
constexpr std::uint16_t kNameWithBrand = 0x0800;
constexpr std::uint16_t kNameWithZone = 0x1000;
constexpr std::uint16_t kOptionsWithBrand = 0x2000;
constexpr std::uint16_t kOptionsWithProtocol = 0x4000;
constexpr std::uint16_t kOptionsWithName = 0x8000;
}  // namespace dbms_list_bit

inline constexpr const char* kCurrentOpenDbmsName = "CurrentOpenDBMS";
inline constexpr const char* kListDefaultBrand = "Quorvant";

struct DbmsList {
  bool with_order = false;
  std::uint16_t option_cp8 = 0;
  std::vector<ColumnDescriptor> columns;
  std::uint32_t row_length = 0;
  std::vector<std::uint8_t> block;  // the row block: header and rows
};

// One row; null fields are not given (the column stays empty).
struct DbmsListRow {
  const char* name = nullptr;
  std::int32_t revision = 0;
  const char* brand = nullptr;
  const char* protocol = nullptr;
  const char* options = nullptr;
  const char* zone = nullptr;
};

// A list without rows; false when memory fails.
bool dbms_list_new(DbmsList* list, bool with_order, bool last_block, std::uint16_t option_cp8);
// Appends a row; false when memory fails or the block is full (the list is
// unchanged then).
bool dbms_list_add_row(DbmsList* list, const DbmsListRow& row);
// The name a row is listed under: the name with ":" and the protocol, brand
// or zone appended as the bits ask, in identifier form when asked, cut to
// 31 characters.
std::string dbms_list_name(const char* name, const char* protocol, const char* brand, const char* zone,
                           std::uint16_t option_cp8);
std::uint16_t dbms_list_row_count(const DbmsList& list);
bool dbms_list_last_block(const DbmsList& list);

// Rows of the session's open connections: the current one first, then the
// others in list order. False when memory fails.
bool dbms_list_add_connections(DbmsList* list, const DbmsConnection* current, const DbmsConnection* all);

// Lookup mode: the servers published on this machine, found by reading the
// shared-memory transport's directory to the end, that the protocol and
// brand filters (each empty for any) let through: those published on that
// transport, and the TCP servers named there, listed with the options that
// reach them. A lookup on another protocol finds none.
bool dbms_list_published_servers(DbmsList* list, const std::string& protocol, const std::string& brand,
                                 std::uint16_t option_cp8);
// The list of DESCRIBE DBMS without browsing: the default brand alone in
// naming mode 2, else the lines of "connect.def" beside the host file.
bool dbms_list_known_servers(DbmsList* list, std::uint8_t naming_mode, std::uint16_t option_cp8);
// The list of DESCRIBE OPEN DBMS: the default brand alone in naming mode 2,
// else the session's open connections.
bool dbms_list_open_connections(DbmsList* list, const SessionRecord* s);

}  // namespace brenvox
