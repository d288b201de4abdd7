// The fixture database of the SELECT tests, the query trees built over it
// and the requests that carry them, as the client's compiler and packer
// make them; and the rows of a reply, read with the client's own reply
// reader and shown as text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/wire/protocol_errors.h"
#include "engine/wire/query_tree.h"
#include "engine/wire/row_layout.h"
#include "engine/wire/statement_records.h"

namespace dataserver::store {
class Connection;
}

namespace dataserver::testing {

// customers(id integer key, name char(12), balance decimal(8,2), opened
// date, town varchar(20)) and meters(serial integer key, customer integer,
// reading float, fee money(8,2)).
extern const char* const kSelectFixture;
// A private database whose catalog, under that server number, holds the
// fixture's tables and rows; null with the message when it cannot be made.
std::unique_ptr<store::Connection> open_select_fixture(std::uint32_t database, std::string* error);

constexpr brenvox::TypeWord kInteger = 0x400D, kBoolean = 0x100B, kDate = 0x4009, kFloat = 0x800E;
brenvox::TypeWord char_type(unsigned length);
brenvox::TypeWord varchar_type(unsigned length);
brenvox::TypeWord decimal_type(unsigned digits, unsigned scale);
brenvox::TypeWord money_type(unsigned digits, unsigned scale);

// Columns of the fixture's tables as the compiler types them.
enum Customers : std::uint16_t { kId = 1, kName, kBalance, kOpened, kTown };
enum Meters : std::uint16_t { kSerial = 1, kCustomer, kReading, kFee };
brenvox::TypeWord customers_type(std::uint16_t column);
brenvox::TypeWord meters_type(std::uint16_t column);

using Value = std::unique_ptr<brenvox::OptimizerNode>;
using Plan = std::unique_ptr<brenvox::ExprNode>;

Value column(std::uint16_t table, std::uint16_t column, brenvox::TypeWord type);
Value integer(std::int32_t v);
Value decimal(std::int64_t scaled, brenvox::TypeWord type);
Value text(const std::string& s, brenvox::TypeWord type);  // CHAR or VARCHAR
Value date(unsigned year, unsigned month, unsigned day);
Value null_of(brenvox::TypeWord type);
Value op(brenvox::OperatorWord word, std::vector<Value> operands, brenvox::TypeWord type = kBoolean);
// The two operands of a binary operator, and a comparison of them.
std::vector<Value> values(Value a, Value b);
Value cmp(brenvox::OperatorWord word, Value a, Value b);
// An ORDER BY entry on a column of a base table.
brenvox::OrderEntry by(std::uint16_t table, std::uint16_t column, bool descending = false);
Value int_array(std::vector<std::int32_t> values);
Value subquery(std::unique_ptr<brenvox::ExprHolder> holder, brenvox::TypeWord type);
Value outer_column(std::uint16_t level, std::uint16_t table, std::uint16_t column, brenvox::TypeWord type);

Plan scan(std::uint16_t base);
Plan join(Plan left, Plan right);
Plan restrict(Plan child, Value condition);
struct Item {
  std::uint16_t table, column;
  Value value;
};
Plan project(Plan child, std::vector<Item> items);
Plan group(Plan child, std::vector<brenvox::GroupColumn> columns);
struct Aggregate {
  std::uint16_t function;
  Value argument;  // null for COUNT(*)
  std::uint16_t slot;
};
Plan aggregate(Plan child, std::vector<Aggregate> entries, bool grouped);
Plan sort(Plan child, std::vector<brenvox::OrderEntry> entries);

// A holder over the fixture's tables: base i is tables[i] (1 customers, 2 meters).
std::unique_ptr<brenvox::ExprHolder> holder(Plan plan, std::vector<std::uint32_t> table_ids, std::uint32_t database);

// The request of a SELECT (after the transport area), packed at the
// protocol's base, asking for a reply of capacity bytes.
std::vector<std::uint8_t> select_request(std::unique_ptr<brenvox::ExprHolder> query, std::uint32_t capacity,
                                         std::uint32_t row_limit = 0xFFFFFFFF, std::uint32_t abort_seconds = 0);
// The request of any packed statement record.
std::vector<std::uint8_t> statement_request(const brenvox::StatementRecord& record, std::uint32_t capacity,
                                            std::uint32_t abort_seconds = 0);
std::vector<std::uint8_t> page_fetch_request(std::uint32_t statement, std::uint32_t capacity);
std::vector<std::uint8_t> release_request(std::uint32_t statement);

// A rows reply read by the client's reader: each row as "v|v|...", NULL
// as "NULL", CHAR in quotes with its padding.
struct ReadRows {
  brenvox::ErrorCode error = 0;  // the reader's refusal or the server's error
  std::vector<std::string> rows;
  std::vector<std::string> names;
  std::uint32_t statement = 0;
  bool last = false;
};
// columns: taken from the reply's description when it carries one, else
// used to read the rows (a page fetch's reply).
ReadRows read_rows(const std::vector<std::uint8_t>& reply, std::vector<brenvox::ColumnDescriptor>* columns);

}  // namespace dataserver::testing
