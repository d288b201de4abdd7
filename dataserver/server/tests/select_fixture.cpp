// Builders of the SELECT tests.
#include "dataserver/server/tests/select_fixture.h"

#include <algorithm>
#include <cstring>

#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/catalog/fixture_loader.h"
#include "dataserver/store/sqlite/sqlite_backend.h"
#include "engine/datetime/storage.h"
#include "engine/values/bcd.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/dictionary_layout.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/packed_statement.h"
#include "engine/wire/reply_message.h"
#include "engine/wire/row_block.h"

namespace dataserver::testing {

using namespace brenvox;

// Columns stand in the order of the Customers and Meters enums, whose values are used as column
// numbers, and their types are repeated in customers_type and meters_type, so a change here must
// be made there too. The customer values cover the join cases: customer 1 has two meters, customer
// 2 has one, 3 and 4 have none, and meter 13 names a customer 9 that has no row.
const char* const kSelectFixture =
    "table customers\n"
    "column id integer not null\n"
    "column name char(12)\n"
    "column balance decimal(8,2)\n"
    "column opened date\n"
    "column town varchar(20)\n"
    "key id\n"
    "row 1|Rossi|12.50|2020-01-31|Città di Castello\n"
    "row 2|Bianchi|-3.50|2021-12-01|Roma\n"
    "row 3|Verdi|100|\\N|Roma\n"
    "row 4|\\N|0.25|2019-06-15|\\N\n"
    "table meters\n"
    "column serial integer not null\n"
    "column customer integer\n"
    "column reading float\n"
    "column fee money(8,2)\n"
    "key serial\n"
    "row 10|1|123.5|10.00\n"
    "row 11|1|99|5.50\n"
    "row 12|2|7.25|\\N\n"
    "row 13|9|1|1.00\n";

TypeWord char_type(unsigned n) { return make_type_word(DAL_CHAR, n, 0); }
TypeWord varchar_type(unsigned n) { return make_type_word(DAL_VARCHAR, n, 0); }
TypeWord decimal_type(unsigned d, unsigned s) { return make_type_word(DAL_DECIMAL, d, s); }
TypeWord money_type(unsigned d, unsigned s) { return make_type_word(DAL_MONEY, d, s); }

// The default covers kTown, and any number outside the enum also comes back as varchar(20).
TypeWord customers_type(std::uint16_t c) {
  switch (c) {
    case kId: return kInteger;
    case kName: return char_type(12);
    case kBalance: return decimal_type(8, 2);
    case kOpened: return kDate;
    default: return varchar_type(20);
  }
}

TypeWord meters_type(std::uint16_t c) {
  switch (c) {
    case kSerial:
    case kCustomer: return kInteger;
    case kReading: return kFloat;
    default: return money_type(8, 2);
  }
}

namespace {

// Every value builder starts here; the fields that a kind needs beyond its type are filled in by
// the caller.
Value node(ValueKind kind, TypeWord type) {
  auto n = std::make_unique<OptimizerNode>();
  n->kind = kind;
  n->type = type;
  return n;
}

Value literal_bytes(TypeWord type, std::vector<std::uint8_t> bytes) {
  Value n = node(ValueKind::literal, type);
  // The value takes exactly the length its type has in storage, with zeros filling what the caller
  // left out. null_of relies on this by passing no bytes at all, and a short VARCHAR gets its
  // unused tail this way.
  bytes.resize(type_length(type), 0);
  n->value = std::move(bytes);
  return n;
}

Plan plan_node(PlanOperation op, Plan child = nullptr) {
  auto n = std::make_unique<ExprNode>();
  n->operation = op;
  n->child = std::move(child);
  return n;
}

constexpr std::size_t t = wire::kMessageTransportBytes;

// length counts the whole message with its transport area, but the length stored in the header
// leaves that area out: a 52-byte message records 52 - t. Callers fill in their own fields by
// whole-message offsets and drop the first t bytes last.
std::vector<std::uint8_t> request_header(std::uint8_t kind, std::size_t length, std::uint32_t capacity) {
  std::vector<std::uint8_t> m(length, 0);
  m[wire::kRequestKindOffset] = kind;
  wire::store_u32(m.data() + wire::kRequestLengthOffset, static_cast<std::uint32_t>(length - t), wire::host_order());
  wire::store_u32(m.data() + wire::kRequestCapacityOffset, capacity, wire::host_order());
  return m;
}

std::string show(const ColumnDescriptor& c, const std::uint8_t* row) {
  // The null indicator is tested before the data, so the bytes of a null column are never
  // interpreted.
  if (row[c.null_offset] != 0) return "NULL";
  const std::uint8_t* p = row + c.data_offset;
  const std::uint32_t length = type_length(c.type);
  switch (type_storage(c.type)) {
    case SC_SIGNED: {
      std::int32_t v;
      // Copied rather than read through a cast pointer, since a column's offset in the row need
      // not be aligned for its type. The bytes are taken in host order, the order the requests ask
      // for.
      std::memcpy(&v, p, 4);
      return std::to_string(v);
    }
    case SC_FLOAT: {
      double v;
      std::memcpy(&v, p, 8);
      char text[32];
      // %g keeps six significant digits and drops trailing zeros, so 123.5 shows as "123.5" and 99
      // as "99".
      std::snprintf(text, sizeof text, "%g", v);
      return text;
    }
    case SC_DECIMAL:
    case SC_MONEY: {
      const auto v = static_cast<std::int64_t>(bcd_to_wide(length, p));
      const unsigned scale = type_scale(c.type);
      // The digits are made without the sign, so that the padding and the point are placed by
      // digit count alone. At scale 2, -350 gives "350", then "3.50", then "-3.50".
      std::string digits = std::to_string(v < 0 ? -v : v);
      // Leaves at least one digit before the point: at scale 2, 25 becomes "025" and then "0.25",
      // and 0 becomes "000" and then "0.00".
      if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
      if (scale) digits.insert(digits.size() - scale, ".");
      return (v < 0 ? "-" : "") + digits;
    }
    case SC_CHAR:
      // The whole declared length is shown, so an expected name must carry its padding: Rossi in
      // char(12) is followed by seven spaces inside the quotes.
      return "'" + std::string(reinterpret_cast<const char*>(p), length) + "'";
    case SC_VARCHAR: {
      // A two-byte count precedes the characters, the same layout that text() builds; bytes beyond
      // the count are ignored.
      std::uint16_t n;
      std::memcpy(&n, p, 2);
      return std::string(reinterpret_cast<const char*>(p + 2), n);
    }
    case SC_DATE: {
      const DateTimeRecord r = date_from_bytes(p);
      char text[16];
      std::snprintf(text, sizeof text, "%04u-%02u-%02u", r.year, r.month, r.day);
      return text;
    }
    default:
      return "?";
  }
}

}  // namespace

// table is a position in the holder's table list, not a catalog id; number is the column's number
// in that table, counted from 1.
Value column(std::uint16_t table, std::uint16_t number, TypeWord type) {
  Value n = node(ValueKind::column, type);
  n->table_slot = table;
  n->column = number;
  return n;
}

Value integer(std::int32_t v) {
  std::vector<std::uint8_t> b(4);
  std::memcpy(b.data(), &v, 4);
  return literal_bytes(kInteger, b);
}

// scaled is the value without its decimal point: 1250 with decimal_type(8, 2) stands for 12.50.
// The type's storage length decides how many BCD bytes are written.
Value decimal(std::int64_t scaled, TypeWord type) {
  std::vector<std::uint8_t> b(type_length(type));
  wide_to_bcd(b.size(), scaled, b.data());
  return literal_bytes(type, b);
}

Value text(const std::string& s, TypeWord type) {
  std::vector<std::uint8_t> b;
  // VARCHAR is a two-byte count and then the characters: "Roma" becomes the count 4 and four
  // letters, and literal_bytes fills the rest with zeros.
  if (type_storage(type) == SC_VARCHAR) {
    const auto n = static_cast<std::uint16_t>(s.size());
    b.resize(2);
    std::memcpy(b.data(), &n, 2);
    b.insert(b.end(), s.begin(), s.end());
  } else {
    b.assign(s.begin(), s.end());
    // CHAR has to be padded with spaces before literal_bytes sees it, which would otherwise pad
    // with zeros. A string longer than the type is cut here.
    b.resize(type_length(type), ' ');
  }
  return literal_bytes(type, b);
}

Value date(unsigned year, unsigned month, unsigned day) {
  std::vector<std::uint8_t> b(kDateBytes);
  DateTimeRecord r;
  r.year = static_cast<std::uint16_t>(year);
  r.month = static_cast<std::uint8_t>(month);
  r.day = static_cast<std::uint8_t>(day);
  date_to_bytes(r, b.data());
  return literal_bytes(kDate, b);
}

// A null still carries its type and a zeroed value of full length; is_null alone tells it from a
// real zero.
Value null_of(TypeWord type) {
  Value n = literal_bytes(type, {});
  n->is_null = 1;
  return n;
}

std::unique_ptr<store::Connection> open_select_fixture(std::uint32_t database, std::string* error) {
  auto db = sqlite::open_private(error);
  // The order matters: the fixture's tables are entered in the catalog that the call before
  // creates. The first step to fail stops the chain, and the connection is closed as db goes out
  // of scope.
  if (!db || !catalog::create_dictionary_catalog(db.get(), database, "demo", "Admin", error) ||
      !catalog::load_fixture(db.get(), kSelectFixture, error))
    return nullptr;
  return db;
}

Value op(OperatorWord word, std::vector<Value> operands, TypeWord type) {
  Value n = node(ValueKind::op, type);
  n->op = word;
  n->operands = std::move(operands);
  return n;
}

// Operands are move-only, and a braced list would have to copy them, so the vector is built by
// pushing each one.
std::vector<Value> values(Value a, Value b) {
  std::vector<Value> v;
  v.push_back(std::move(a));
  v.push_back(std::move(b));
  return v;
}

Value cmp(OperatorWord word, Value a, Value b) { return op(word, values(std::move(a), std::move(b))); }

OrderEntry by(std::uint16_t table, std::uint16_t column, bool descending) {
  OrderEntry o;
  o.table = table;
  o.column = column;
  o.descending = descending;
  return o;
}

// The node's type is that of one element, and count says how many follow, packed four bytes each:
// {1, 3} gives count 2 and 8 bytes. literal_bytes cannot serve here, as it would cut the value to
// the length of a single element.
Value int_array(std::vector<std::int32_t> values) {
  Value n = node(ValueKind::array_literal, kInteger);
  n->count = static_cast<std::uint32_t>(values.size());
  n->value.resize(values.size() * 4);
  std::memcpy(n->value.data(), values.data(), n->value.size());
  return n;
}

Value subquery(std::unique_ptr<ExprHolder> h, TypeWord type) {
  Value n = node(ValueKind::subquery, type);
  n->subquery = std::move(h);
  return n;
}

// The table goes into outer_slot rather than table_slot, while the column number is stored in both
// column and outer_column. level is passed on unchanged as the scope level.
Value outer_column(std::uint16_t level, std::uint16_t table, std::uint16_t number, TypeWord type) {
  Value n = node(ValueKind::outer_column, type);
  n->scope_level = level;
  n->column = number;
  n->outer_slot = static_cast<std::int16_t>(table);
  n->outer_column = static_cast<std::int16_t>(number);
  return n;
}

Plan scan(std::uint16_t base) {
  Plan n = plan_node(PlanOperation::table_scan);
  n->leaf.table_slot = base;
  return n;
}

Plan join(Plan left, Plan right) {
  Plan n = plan_node(PlanOperation::join, std::move(left));
  n->second_child = std::move(right);
  // The join's own condition is the constant true, so it turns no pair away; a test that wants
  // matching rows puts restrict() above the join with the comparison.
  n->post_condition = literal_bytes(kBoolean, {1});
  return n;
}

Plan restrict(Plan child, Value condition) {
  Plan n = plan_node(PlanOperation::restriction, std::move(child));
  n->condition = std::move(condition);
  return n;
}

// The items are taken by value because each owns its expression, which is moved into the plan one
// by one.
Plan project(Plan child, std::vector<Item> items) {
  Plan n = plan_node(PlanOperation::projection, std::move(child));
  for (Item& i : items) n->projections.push_back({i.table, i.column, std::move(i.value)});
  return n;
}

Plan group(Plan child, std::vector<GroupColumn> columns) {
  Plan n = plan_node(PlanOperation::grouping, std::move(child));
  n->group_marker = kNoGroupMarker;
  n->group_columns = std::move(columns);
  return n;
}

// Each result is addressed as table kComputedTable and column slot, so nodes above refer to it by
// that pair, and the slots within one query must differ. grouped only chooses the operation; the
// grouping columns come from a group() node.
Plan aggregate(Plan child, std::vector<Aggregate> entries, bool grouped) {
  Plan n = plan_node(grouped ? PlanOperation::group_aggregation : PlanOperation::aggregation, std::move(child));
  for (Aggregate& e : entries) {
    AggregateEntry a;
    a.function = e.function;
    a.argument = std::move(e.argument);
    a.result_table = kComputedTable;
    a.result_column = e.slot;
    n->aggregates.push_back(std::move(a));
  }
  return n;
}

Plan sort(Plan child, std::vector<OrderEntry> entries) {
  Plan n = plan_node(PlanOperation::sort, std::move(child));
  n->order = std::move(entries);
  return n;
}

std::unique_ptr<ExprHolder> holder(Plan plan, std::vector<std::uint32_t> table_ids, std::uint32_t database) {
  auto h = std::make_unique<ExprHolder>();
  h->plan = std::move(plan);
  // Push order sets the numbering: with table_ids {2, 1}, slot 0 is meters and slot 1 is
  // customers. The slots given to scan() and column() must follow the same list.
  for (std::uint32_t id : table_ids) h->tables.push_back({database, wire::make_object_key(wire::OK_TABLE, id)});
  return h;
}

std::vector<std::uint8_t> select_request(std::unique_ptr<ExprHolder> query, std::uint32_t capacity,
                                         std::uint32_t row_limit, std::uint32_t abort_seconds) {
  SelectStatement s;
  s.query = std::move(query);
  s.row_limit = row_limit;
  // The capacity is stated in the statement record as well as in the request header, which
  // statement_request fills from the same argument.
  s.reply_size = capacity;
  return statement_request(StatementRecord(std::move(s)), capacity, abort_seconds);
}

std::vector<std::uint8_t> statement_request(const StatementRecord& record, std::uint32_t capacity,
                                            std::uint32_t abort_seconds) {
  constexpr std::size_t kAbortTimeOffset = 36;
  // Packed twice: the first call, with no buffer, only returns the size that the vector is given,
  // and the second writes into it. Both must get the same record and base address, or the size
  // would not fit the bytes.
  std::vector<std::uint8_t> m(pack_statement(record, wire::kMessageBaseAddress, wire::host_order(), nullptr, 0));
  pack_statement(record, wire::kMessageBaseAddress, wire::host_order(), m.data(), static_cast<std::uint32_t>(m.size()));
  // The transport area is cut off on return, so the base address moves up by t and the length
  // shrinks by t to describe what is actually sent. These fields are stored after packing so that
  // they stand in the final bytes.
  wire::store_u32(m.data() + wire::kRequestBaseOffset, wire::kMessageBaseAddress + t, wire::host_order());
  wire::store_u32(m.data() + wire::kRequestLengthOffset, static_cast<std::uint32_t>(m.size() - t), wire::host_order());
  wire::store_u32(m.data() + wire::kRequestCapacityOffset, capacity, wire::host_order());
  wire::store_u32(m.data() + kAbortTimeOffset, abort_seconds, wire::host_order());
  return {m.begin() + t, m.end()};
}

std::vector<std::uint8_t> page_fetch_request(std::uint32_t statement, std::uint32_t capacity) {
  constexpr std::uint8_t kFormPageFetch = 2;
  // 52 bytes are the 48 before the body and one four-byte statement number, stored at 48.
  std::vector<std::uint8_t> m = request_header(request_kind::kPageFetch, 52, capacity);
  m[wire::kRequestFormOffset] = kFormPageFetch;
  wire::store_u32(m.data() + 48, statement, wire::host_order());
  return {m.begin() + t, m.end()};
}

std::vector<std::uint8_t> release_request(std::uint32_t statement) {
  constexpr std::uint8_t kFormRelease = 3;
  constexpr std::size_t kReleaseStatementOffset = 28;
  std::vector<std::uint8_t> m = request_header(request_kind::kRelease, 52, 152 - t);
  m[wire::kRequestFormOffset] = kFormRelease;
  // Unlike a page fetch, a release carries its statement number at offset 28, ahead of the body,
  // and not at 48.
  wire::store_u32(m.data() + kReleaseStatementOffset, statement, wire::host_order());
  return {m.begin() + t, m.end()};
}

ReadRows read_rows(const std::vector<std::uint8_t>& reply, std::vector<ColumnDescriptor>* columns) {
  ReadRows out;
  std::vector<std::uint8_t> whole(t + reply.size(), 0);
  std::copy(reply.begin(), reply.end(), whole.begin() + t);
  wire::ReplyView view;
  // A reply the reader refuses returns at once with its code, leaving columns as the caller had
  // it.
  if ((out.error = wire::read_reply(whole, wire::host_order(), &view)) != 0) return out;
  if (view.kind != wire::reply::kRows) {
    out.error = wire::status_code(view.word24);
    return out;
  }
  // Only a reply with a description replaces columns. A later page is read with the layout kept
  // from the first, so the caller must pass the same vector again; names then stays empty.
  if (view.rows.has_description) {
    const wire::DescriptionView& d = view.rows.description;
    columns->assign(d.columns, ColumnDescriptor{});
    for (std::size_t i = 0; i < d.columns; ++i) {
      // The wire layer and the descriptor reader each have their own ByteOrder type, so the host's
      // order is translated from one to the other.
      column_descriptor_read(d.column_bytes.data() + kColumnDescriptorSize * i, kColumnDescriptorSize,
                             wire::host_order() == wire::ByteOrder::big ? brenvox::ByteOrder::big : brenvox::ByteOrder::little,
                             (*columns)[i]);
      out.names.push_back((*columns)[i].name);
    }
  }
  out.statement = view.rows.block.header.statement_id;
  out.last = view.rows.block.header.last;
  for (const auto& row : view.rows.block.rows) {
    std::string line;
    // The separator goes before each column but the first, so a line has no trailing bar: meter 12
    // reads "12|2|7.25|NULL". With columns empty, each row would give an empty line.
    for (std::size_t i = 0; i < columns->size(); ++i) line += (i ? "|" : "") + show((*columns)[i], row.data());
    out.rows.push_back(line);
  }
  return out;
}

}  // namespace dataserver::testing
